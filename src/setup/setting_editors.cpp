/*
 * Runs the number prompts for five settings through one routine, runEditor, driven by a
 * SettingEditor record for each. The record names the field, the wording, the entry position, the
 * limits and what to do after a new value. readNumber changes the setting in place; then come the
 * test tone, the dot unit and the frame, in that order, the first two only where the record asks
 * for them. When readNumber returns false, the later steps do not run.
 */
#include "setup/setting_editors.h"

#include <cstdint>
#include <string>

#include "base/number_entry.h"
#include "base/screen_frame.h"
#include "base/settings.h"
#include "platform/keyboard.h"
#include "platform/nearest.h"
#include "platform/sound.h"
#include "platform/text_console.h"
#include "setup/setup_screen.h"

namespace {

constexpr int textColumn = 10;
constexpr int valueRow = 10;
constexpr int promptRow = 12;
constexpr int escRow = 15;
constexpr int testToneMs = 300;
constexpr double fiveCharacters = 5.0;

// The first line is before, the value, middle, and for two editors the value in fives
// (words of five characters, groups of five) followed by after.
struct SettingEditor {
    std::int16_t Settings::*field;
    const char* before;
    const char* middle;
    const char* after;  // nullptr: no value in fives
    const char* prompt;
    // Set by hand to suit the prompt: the speed prompt's 28 characters start at column 10, so its
    // entry begins at 38. A reworded prompt needs a new column.
    int inputColumn;
    int digits;
    int minValue, maxValue;
    bool setsDotUnit = false;
    bool soundsTone = false;
};

// clang-format off
const SettingEditor speedEditor{&Settings::speedCpm,
    "The speed setting now: ", " character/min (", " WPM)",
    "Please input the new speed: ", 38, 3, minSpeedCpm, maxSpeedCpm, true};
const SettingEditor letterSpaceEditor{&Settings::letterSpace,
    "Space between letters is in this time ", " dot's.", nullptr,
    "Please input the new space: ", 38, 2, minLetterSpaceEditor, maxLetterSpace};
const SettingEditor dashWeightEditor{&Settings::dashWeight,
    "The setting dot to dash is normaly 1:3 = 100% and now are ", "%", nullptr,
    "Please input the new setting: ", 40, 3, minDashWeight, maxDashWeight};
const SettingEditor groupCharCountEditor{&Settings::groupCharCount,
    "The No. of character setting  ", " . These are ", "  5'er group's.",
    "Please input the new No. of char: ", 44, 4, minGroupCharCount, maxGroupCharCount};
const SettingEditor toneEditor{&Settings::toneHz,
    "Tone is setting at ", " Hz .", nullptr,
    "Please input the new frequency: ", 41, 4, minToneHz, maxToneHz, false, true};
// clang-format on

std::string valueLine(const SettingEditor& e, int value) {
    std::string line = e.before + std::to_string(value) + e.middle;
    // For a speed of 62, 62 / 5 is 12.4, shown as 12 WPM.
    if (e.after) line += std::to_string(nearest(value / fiveCharacters)) + e.after;
    return line;
}

bool runEditor(const SettingEditor& e) {
    // A reference to the setting itself, so readNumber works on it directly and settings.toneHz is
    // up to date for the tone below.
    std::int16_t& field = settings.*e.field;
    clearWindow();
    writeLineAt(textColumn, valueRow, valueLine(e, field));
    writeAt(textColumn, promptRow, e.prompt);
    writeLineAt(textColumn, escRow, "Esc");
    gotoXY(e.inputColumn, promptRow);
    if (!readNumber(field, {e.inputColumn, promptRow, e.digits, e.minValue, e.maxValue})) {
        return false;
    }
    if (e.soundsTone) {
        sound(settings.toneHz);
        delayMs(testToneMs);
        noSound();
    }
    // Drops keys struck meanwhile, for instance during the 300 ms tone, so that the menu does not
    // take them as choices.
    discardWaitingKeys();
    if (e.setsDotUnit) recomputeDotUnit();
    drawScreenFrame();
    return true;
}

}  // namespace

void editSpeed() {
    runEditor(speedEditor);
}
void editLetterSpace() {
    runEditor(letterSpaceEditor);
}
void editDashWeight() {
    runEditor(dashWeightEditor);
}
bool editGroupCharCount() {
    return runEditor(groupCharCountEditor);
}
bool editToneHz() {
    return runEditor(toneEditor);
}
