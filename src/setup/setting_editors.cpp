#include "setup/setting_editors.h"

#include <cstdint>
#include <string>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/nearest.h"
#include "platform/sound.h"
#include "setup/setup_screen.h"
#include "shell/console.h"
#include "shell/number_entry.h"
#include "shell/settings.h"

namespace {

constexpr int textColumn = 10;
constexpr int valueRow = 10;
constexpr int promptRow = 12;
constexpr int escRow = 15;
constexpr int testToneMs = 300;
constexpr double charactersPerWord = 5.0;

struct SettingEditor {
    std::int16_t Settings::*field;
    std::string (*valueLine)(int value);
    const char* prompt;
    int inputColumn;
    int digits;
    int minValue, maxValue;
    bool setsDotUnit;
    bool soundsTone;
};

std::string number(int value) {
    return std::to_string(value);
}
std::string fives(int value) {
    return number(nearest(value / charactersPerWord));
}

const SettingEditor speedEditor{&Settings::speedCpm,
                                [](int v) {
                                    return "The speed setting now: " + number(v) +
                                           " character/min (" + fives(v) + " WPM)";
                                },
                                "Please input the new speed: ",
                                38,
                                3,
                                minSpeedCpm,
                                maxSpeedCpm,
                                true,
                                false};

const SettingEditor letterSpaceEditor{
    &Settings::letterSpace,
    [](int v) { return "Space between letters is in this time " + number(v) + " dot's."; },
    "Please input the new space: ",
    38,
    2,
    minLetterSpaceEditor,
    maxLetterSpace,
    false,
    false};

const SettingEditor dashWeightEditor{
    &Settings::dashWeight,
    [](int v) {
        return "The setting dot to dash is normaly 1:3 = 100% and now are " + number(v) + "%";
    },
    "Please input the new setting: ",
    40,
    3,
    minDashWeight,
    maxDashWeight,
    false,
    false};

const SettingEditor groupCharCountEditor{&Settings::groupCharCount,
                                         [](int v) {
                                             return "The No. of character setting  " + number(v) +
                                                    " . These are " + fives(v) + "  5'er group's.";
                                         },
                                         "Please input the new No. of char: ",
                                         44,
                                         4,
                                         minGroupCharCount,
                                         maxGroupCharCount,
                                         false,
                                         false};

const SettingEditor toneEditor{&Settings::toneHz,
                               [](int v) { return "Tone is setting at " + number(v) + " Hz ."; },
                               "Please input the new frequency: ",
                               41,
                               4,
                               minToneHz,
                               maxToneHz,
                               false,
                               true};

bool runEditor(const SettingEditor& e) {
    std::int16_t& field = settings.*e.field;
    clearWindow();
    writeLineAt(textColumn, valueRow, e.valueLine(field));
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
