// The terminal's mouse reports as the PC mouse driver reported the mouse: a count of left
// presses since it was last read, the buttons held and the pointer in 8 units per cell. No
// reports: no presses and no button down, as without a driver.
#pragma once

#include <cstdint>

#include "platform/machine.h"

struct MouseTracker {
    int presses = 0;            // left presses since they were last taken
    int held = 0;               // mouse*Button bits down now
    int pressedSinceQuery = 0;  // buttons pressed since the last state query, held or not
    int x = 0, y = 0;
};

// A press or a release as the terminal reported it, for the reports the program reads itself.
struct ButtonReport {
    int buttons = 0;  // mouse*Button bits
    bool pressed = false;
    int column = 0, row = 0;  // 0-based cell
};

// One report as curses decoded it: its button-event bits and the 0-based cell of the pointer.
void applyMouseReport(MouseTracker& t, std::uint64_t buttonEvents, int column, int row);
void applyButtonReport(MouseTracker& t, const ButtonReport& report);

// The left presses since the last call. Taking them also forgets a press that no state query
// has seen yet: a click made where clicks were cleared never acts later.
int takeMousePresses(MouseTracker& t);
// The buttons held, and once those pressed since the last query even if they are up again: a
// press and release that came together (a quick click) reads down once.
MouseState queryMouseState(MouseTracker& t);
