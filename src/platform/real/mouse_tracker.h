// The terminal's mouse reports as the PC mouse driver reported the mouse: a count of left
// presses since it was last read, the buttons held and the pointer in 8 units per cell. No
// reports: no presses and no button down, as without a driver.
#pragma once

#include <cstdint>

#include "platform/machine.h"

struct MouseTracker {
    int presses = 0;
    MouseState state;
    int releaseAfterQuery = 0;  // buttons whose press and release came as one click
};

// One report: curses' button-event bits and the 0-based cell of the pointer.
void applyMouseReport(MouseTracker& t, std::uint64_t buttonEvents, int column, int row);
int takeMousePresses(MouseTracker& t);
MouseState queryMouseState(MouseTracker& t);
