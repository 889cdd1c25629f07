#include "setup/setup_menu.h"

#include <string>

#include "base/menu.h"
#include "base/program_state.h"
#include "base/setting_text.h"
#include "base/settings.h"
#include "platform/keyboard.h"
#include "platform/text_console.h"
#include "practice/lesson_editor.h"
#include "setup/band_setup.h"
#include "setup/calibration.h"
#include "setup/colour_setup.h"
#include "setup/setting_editors.h"
#include "setup/setup_screen.h"

namespace {

constexpr int menuColumn = 6;

// The menu is written over whatever the window holds: every changing part keeps its width
// ("on " covers "off") or the item that changed it clears the window.
void drawSetupMenu() {
    const struct {
        int row;
        std::string text;
    } lines[] = {
        {4, "What do you want change:"},
        {6, "1. speed (" + number(settings.speedCpm) + " character's/min)"},
        {7, "2. space between the letters (" + number(settings.letterSpace) + " dot's)"},
        {8, "3. no. of char (" + number(settings.groupCharCount) + " character's)"},
        {9, "4. tone (" + number(settings.toneHz) + " Hz)"},
        {11, "5. dot to dash setting (" + number(settings.dashWeight) + "%)"},
        {12, "B. bad keying " + onOffField(settings.badKeying)},
        {13, bandSetupRow()},
        {14, "C. change color"},
        {15, "6. lesson setup"},
        {16, "7. standard settings"},
        {17, "8. CPU speed setting (" + number(settings.timingFactor) + ")"},
        {18, "9. CPU speed test with PARIS"},
        {20, "Esc"},
    };
    for (const auto& line : lines) writeLineAt(menuColumn, line.row, line.text);
}

void toggleBadKeying() {
    settings.badKeying = !settings.badKeying;
}

// What follows a dialogue: full-window dialogues leave an empty window for the next pass.
void clearAndSpace() {
    clearWindow();
    lastKey = keySpace;
}

// The number-of-characters and tone entries: Esc there leaves the whole setup.
template <bool (*entry)()>
MenuNext inlineEntry() {
    if (!entry()) {
        lastKey = keyEsc;
        return MenuNext::leave;
    }
    lastKey = keySpace;
    return MenuNext::stay;
}

void leaveWithSpace() {
    lastKey = keySpace;
}

constexpr MenuRow setupRows[] = {
    {'1', thenStay<editSpeed>, clearWindow},
    {'2', thenStay<editLetterSpace>, clearWindow},
    {'3', inlineEntry<editGroupCharCount>},
    {'4', inlineEntry<editToneHz>},
    {'5', thenStay<editDashWeight>, clearAndSpace},
    {'6', thenStay<runLessonEditor>, clearAndSpace},
    {'7', thenStay<applyStandardSettings>},
    {'8', thenStay<calibrateTimingFactor>},
    {'9', thenStay<parisTest>},
    {'B', thenStay<toggleBadKeying>},
    {'C', thenStay<runColourSetup>, clearAndSpace},
    {'N', thenStay<bandSetup>, clearAndSpace},
    {keyEsc, thenLeave<leaveWithSpace>},
};

}  // namespace

void runSetupMenu() {
    clearWindow();
    runMenu({.draw = drawSetupMenu, .rows = setupRows, .wait = KeyWait::key});
}
