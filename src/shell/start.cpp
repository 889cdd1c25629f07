/*
 * Brings the program up in a fixed order: built-in defaults first, then the stored files over
 * them, then the values derived from both, and last the title and the menu.
 */
#include "shell/start.h"

#include "base/program_state.h"
#include "base/settings.h"
#include "morse/morse_table.h"
#include "platform/keyboard.h"
#include "platform/text_console.h"
#include "shell/main_menu.h"
#include "shell/title_screen.h"
#include "storage/exercise_settings_file.h"
#include "storage/parameter_file.h"

namespace {
constexpr int startBackground = 0;
constexpr int startForeground = 10;
}  // namespace

void runProgram() {
    setWindow(1, 1, screenColumns, screenRows);
    setTextBackground(startBackground);
    setTextColor(startForeground);
    clearWindow();
    disableCtrlBreak();
    applyStartDefaults();
    loadDefaultLessons();
    loadParameters();
    // A file that reads without error but holds an empty first lesson also falls back to the
    // standard settings.
    if (fileStatus != 0 || lessonTable[1].empty()) applyStandardSettings();
    loadExerciseSettings();
    recomputeDotUnit();
    buildMorseTable();
    runTitleScreen();
    runMainMenu();
}
