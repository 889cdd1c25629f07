/*
 * Brings the program to the same start on the given machine; the state is reset first, so that the
 * defaults and lessons set afterwards are not wiped.
 */
#include "support/fresh_program.h"

#include "base/program_state.h"
#include "base/settings.h"
#include "morse/morse_table.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/random.h"
#include "platform/text_console.h"
#include "shell/program_reset.h"

namespace {
constexpr unsigned repeatableSeed = 12345;
}

void startFreshProgram(Machine& machine) {
    setMachine(&machine);
    resetProgramState();
    screen() = ConsoleModel{};
    takeDiskError();
    seedRandom(repeatableSeed);
    buildMorseTable();
    applyStartDefaults();
    loadDefaultLessons();
    recomputeDotUnit();
}
