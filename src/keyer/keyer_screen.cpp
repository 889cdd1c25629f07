#include "keyer/keyer_screen.h"

#include "platform/cp437.h"
#include "platform/text_console.h"
#include "shell/screen_frame.h"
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

void refreshKeyerStatus() {
    selectFullScreenInfoColours();
    writeAt(1, 1, keyerRefreshStatusText());
    selectWorkWindow();
}
