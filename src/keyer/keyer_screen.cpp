#include "keyer/keyer_screen.h"

#include <algorithm>
#include <string_view>

#include "base/screen_frame.h"
#include "base/setting_text.h"
#include "base/settings.h"
#include "platform/models/cp437.h"
#include "platform/text_console.h"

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

void showKeyPortHint(const std::string& hint) {
    if (hint.empty()) return;
    const int column = static_cast<int>(std::string_view(versionText).size()) + 2;
    // Ends short of the last cell, whose writing would scroll the screen.
    std::string shown = hint.substr(0, static_cast<std::size_t>(screenColumns - column));
    for (char& c : shown)
        if (c < ' ' || c > '~') c = '?';  // a device name is not CP437
    selectFullScreenInfoColours();
    writeAt(column, screenRows, shown);
    selectWorkWindow();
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
