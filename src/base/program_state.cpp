/*
 * Holds the shared state and empties its text lines, index 0 included.
 */
#include "base/program_state.h"

ProgramState programState;

void clearTextBuffer() {
    for (auto& line : textBuffer) line.clear();
}
