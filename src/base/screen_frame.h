// The screen frame every dialogue draws into: the status line on row 1, the work window on
// rows 2..24, the version row on row 25; and the key and mouse helpers the menus share.
#pragma once

#include <string>

constexpr const char* versionText = "VERSION 3.60E";  // the version row
constexpr int workWindowTop = 2;
constexpr int workWindowBottom = 24;

std::string statusLineText();  // CP437
void drawScreenFrame();
// The same frame with another status line (the keyer's).
void drawScreenFrameWith(const std::string& statusText);
void refreshStatusLine();
void selectWorkWindow();             // the work window in its colours, not cleared
void selectFullScreenInfoColours();  // the whole screen in the status line's colours

void waitForKey();
void waitForKeyThenPause();
void clearMouseClicks();
void waitForKeyAfterClicks();
void hideMouse();
void mouseClickAsEsc();
