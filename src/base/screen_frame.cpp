/*
 * Draws the frame by switching the console window: the outer rows are written in full-screen or
 * one-row windows, and each drawing function ends with the work window selected, so callers write
 * inside it. The status text is built afresh from settings on each call. A mouse click reaches the
 * menus as Esc through the shared lastKey.
 */
#include "base/screen_frame.h"

#include "base/program_state.h"
#include "base/setting_text.h"
#include "base/settings.h"
#include "platform/keyboard.h"
#include "platform/models/cp437.h"
#include "platform/mouse.h"
#include "platform/sound.h"
#include "platform/text_console.h"

namespace {

constexpr int keyPollPauseMs = 200;

}  // namespace

std::string statusLineText() {
    std::string s = " speed: " + std::to_string(settings.speedCpm);
    s += "+";
    // A step of 5 reads "+ 5" and one of 10 reads "+10", so this field keeps its width.
    if (settings.speedStep < 10) s += " ";
    s += std::to_string(settings.speedStep);
    s += " ║ tone: "_cp + std::to_string(settings.toneHz);
    s += " ║ space: "_cp + std::to_string(settings.letterSpace);
    s += " ║ chars: "_cp + std::to_string(settings.groupCharCount);
    s += " ║ Zif:"_cp;
    if (settings.digitGroups) {
        s += "on - " + std::to_string(settings.digitGroupLimit);
        if (settings.digitGroupLimit < 10) s += " ";
    } else {
        // Seven characters, as many as "on - 12" or "on - 5 ", so switching Zif does not move the
        // 5'er field.
        s += " off   ";
    }
    s += " ║ 5'er:"_cp;
    s += onOffField(settings.fiveGroups);
    return s;
}

void selectFullScreenInfoColours() {
    setWindow(1, 1, screenColumns, screenRows);
    setTextColor(settings.infoTextColor);
    setTextBackground(settings.infoBackColor);
}

void selectWorkWindow() {
    setWindow(1, workWindowTop, screenColumns, workWindowBottom);
    setTextColor(settings.textColor);
    setTextBackground(settings.textBackColor);
}

void drawScreenFrame() {
    drawScreenFrameWith(statusLineText());
}

void drawScreenFrameWith(const std::string& statusText) {
    selectFullScreenInfoColours();
    clearWindow();
    writeText(statusText);
    writeAt(1, screenRows, versionText);
    selectWorkWindow();
    clearWindow();
}

void refreshStatusLine() {
    setWindow(1, 1, screenColumns, 1);
    setTextColor(settings.infoTextColor);
    setTextBackground(settings.infoBackColor);
    clearWindow();
    writeText(statusLineText());
    selectWorkWindow();
}

void waitForKey() {
    // The key is only awaited, not read, so it is still there for the caller.
    while (!keyAvailable()) {
    }
}

void waitForKeyThenPause() {
    waitForKey();
    delayMs(keyPollPauseMs);
}

void clearMouseClicks() {
    mousePressCount();
}

void waitForKeyAfterClicks() {
    clearMouseClicks();
    waitForKey();
}

void hideMouse() {
    clearMouseClicks();
    hideMousePointer();
}

void mouseClickAsEsc() {
    if (mousePressCount() > 0) lastKey = keyEsc;
}
