#include "keyer/keyer_screen.h"

#include <algorithm>
#include <string_view>

#include "base/exercise_settings.h"
#include "base/screen_frame.h"
#include "base/setting_text.h"
#include "base/settings.h"
#include "keyer/key_lines.h"
#include "morse/sending_speed.h"
#include "platform/models/cp437.h"
#include "platform/text_console.h"

namespace {

const char* const keyTypeNames[] = {"straight", "iambic A", "iambic B"};

int bottomRowTextColumn() {
    return static_cast<int>(std::string_view(versionText).size()) + 2;
}

// Ends short of the last cell, whose writing would scroll the screen.
void writeBottomRow(int column, std::string text) {
    text = text.substr(0, static_cast<std::size_t>(std::max(0, screenColumns - column)));
    selectFullScreenInfoColours();
    writeAt(column, screenRows, text);
    selectWorkWindow();
}

std::string keyerStatusStart() {
    return " dot  : " + number(settings.keyerDotMin) + "-" + number(settings.keyerDotMax);
}

std::string keyerStatusEnd() {
    return " ║ letter: "_cp + number(settings.keyerLetterGap) + " ║ word: "_cp +
           number(settings.keyerWordGap) + " ║ Port: "_cp + number(settings.keyerPort) +
           " ║ Autom:"_cp;
}

}  // namespace

std::string keyerStatusText() {
    return keyerStatusStart() + " ║ dash  : "_cp + number(settings.keyerDashMin) + "-" +
           number(settings.keyerDashMax) + keyerStatusEnd() + onOffField(settings.keyerAutoSpeed);
}

std::string keyerRefreshStatusText() {
    std::string s = keyerStatusStart();
    if (settings.keyerDotMax < 10) s += " ";
    s += " ║ dash  : "_cp + number(settings.keyerDashMin);
    if (settings.keyerDashMin < 10) s += " ";
    s += "-" + number(settings.keyerDashMax) + keyerStatusEnd() + onOff(settings.keyerAutoSpeed);
    return s;
}

std::string keyTypeName(int keyType) {
    return keyTypeNames[std::clamp(keyType, keyTypeStraight, keyTypeIambicB)];
}

// The key type and the keyer's speed; empty for the straight key.
std::string paddleModeText() {
    if (exerciseSettings.keyType == keyTypeStraight) return {};
    constexpr int secondsPerMinute = 60;
    return "Paddles " + keyTypeName(exerciseSettings.keyType) + ", " +
           number(sendingSpeed(settings.speedCpm, secondsPerMinute).wpm) + " WPM";
}

std::string paddleText() {
    std::string text = paddleModeText();
    if (!text.empty() && printerKeyPort()) text += ": dot pin 10, dash pin 13, ground 25";
    return text;
}

void drawKeyerScreen() {
    drawScreenFrameWith(keyerStatusText());
    const std::string paddles = paddleText();
    if (!paddles.empty()) writeBottomRow(bottomRowTextColumn(), paddles);
}

// After the paddles' mode, over the pins: why the port has no device matters more.
void showKeyPortHint(const std::string& hint) {
    if (hint.empty()) return;
    const std::string mode = paddleModeText();
    std::string shown = hint;
    for (char& c : shown)
        if (c < ' ' || c > '~') c = '?';  // a device name is not CP437
    if (mode.empty()) {
        writeBottomRow(bottomRowTextColumn(), shown);
        return;
    }
    shown = " " + shown;
    shown.resize(std::max<std::size_t>(shown.size(), screenColumns), ' ');
    writeBottomRow(bottomRowTextColumn() + static_cast<int>(mode.size()), shown);
}

// The adapted windows may have fewer digits than those shown before: the rest of the row is
// blanked so that no old digits or letters stay behind (up to the last cell, whose writing
// would scroll the screen).
void refreshKeyerStatus() {
    std::string row = keyerRefreshStatusText();
    row.resize(std::max(row.size(), static_cast<std::size_t>(screenColumns - 1)), ' ');
    selectFullScreenInfoColours();
    writeAt(1, 1, row);
    selectWorkWindow();
}
