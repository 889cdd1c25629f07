#include "keyer/keyer_screen.h"

#include <cstring>

#include "platform/console.h"
#include "platform/cp437.h"
#include "shell/console.h"
#include "shell/settings.h"

namespace {

const char* const versionText = "VERSION 3.60E";

std::string number(int n) {
    return std::to_string(n);
}
std::string onOff(bool on) {
    return on ? "on" : "off";
}

std::string keyerStatusStart() {
    return " dot  : " + number(settings.keyerDotMin) + "-" + number(settings.keyerDotMax);
}

std::string keyerStatusEnd() {
    return " ║ letter: "_cp + number(settings.keyerLetterGap) + " ║ word: "_cp +
           number(settings.keyerWordGap) + " ║ Port: "_cp + number(settings.keyerPort) +
           " ║ Autom:"_cp;
}

void selectFullScreenInfoColours() {
    setWindow(1, 1, screenColumns, screenRows);
    setTextColor(settings.infoTextColor);
    setTextBackground(settings.infoBackColor);
}

}  // namespace

std::string keyerStatusText() {
    return keyerStatusStart() + " ║ dash  : "_cp + number(settings.keyerDashMin) + "-" +
           number(settings.keyerDashMax) + keyerStatusEnd() +
           (settings.keyerAutoSpeed ? "on " : "off");
}

std::string keyerRefreshStatusText() {
    std::string s = keyerStatusStart();
    if (settings.keyerDotMax < 10) s += " ";
    s += " ║ dash  : "_cp + number(settings.keyerDashMin);
    if (settings.keyerDashMin < 10) s += " ";
    s += "-" + number(settings.keyerDashMax) + keyerStatusEnd() + onOff(settings.keyerAutoSpeed);
    return s;
}

void drawKeyerScreen() {
    selectFullScreenInfoColours();
    clearWindow();
    writeAt(1, 1, keyerStatusText());
    writeAt(1, screenRows, versionText);
    selectWorkWindow();
    clearWindow();
}

void showKeyPortHint(const std::string& hint) {
    if (hint.empty()) return;
    const int column = static_cast<int>(std::strlen(versionText)) + 2;
    // Ends short of the last cell, whose writing would scroll the screen.
    std::string shown = hint.substr(0, static_cast<std::size_t>(screenColumns - column));
    for (char& c : shown)
        if (c < ' ' || c > '~') c = '?';  // a device name is not CP437
    selectFullScreenInfoColours();
    writeAt(column, screenRows, shown);
    selectWorkWindow();
}

void refreshKeyerStatus() {
    selectFullScreenInfoColours();
    writeAt(1, 1, keyerRefreshStatusText());
    selectWorkWindow();
}
