/*
 * Moves the cursor before writing, since writeLine takes no position of its own.
 */
#include "setup/setup_screen.h"

#include "base/program_state.h"
#include "base/screen_frame.h"
#include "platform/keyboard.h"
#include "platform/text_console.h"

void writeLineAt(int x, int y, std::string_view cp437) {
    gotoXY(x, y);
    writeLine(cp437);
}
