// The keyer's screen frame: its own status line with the six windows, the port and the
// automatic speed setting on row 1, the version row and the work window.
#pragma once

#include <string>

void drawKeyerScreen();     // status line, version row, empty work window
void refreshKeyerStatus();  // the keyer status line only, over what it showed before
// A one-line hint after the version on the bottom row (why the key port has no device);
// with paddles it follows the key type.
void showKeyPortHint(const std::string& hint);

// The key type as the menu names it: "straight", "iambic A", "iambic B".
std::string keyTypeName(int keyType);
// What the bottom row says about paddles after the version: their mode and the keyer's speed,
// and on a printer port which lines they take. Empty for the straight key, whose row shows the
// version alone.
std::string paddleText();

std::string keyerStatusText();         // CP437, as drawKeyerScreen writes it
std::string keyerRefreshStatusText();  // CP437, as refreshKeyerStatus writes it
