#include "keyer/keyer_screen.h"

#include "platform/cp437.h"
#include "platform/text_console.h"
#include "shell/screen_frame.h"
#include "shell/setting_text.h"
#include "shell/settings.h"

namespace {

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

void drawKeyerScreen() {
    drawScreenFrameWith(keyerStatusText());
}

void refreshKeyerStatus() {
    selectFullScreenInfoColours();
    writeAt(1, 1, keyerRefreshStatusText());
    selectWorkWindow();
}
