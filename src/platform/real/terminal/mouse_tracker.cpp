/*
 * Folds two kinds of mouse report, curses event bits and ButtonReport, into one MouseTracker. Both
 * go through press, release and placePointer, so a press counts the same by either route. Two
 * readers then consume what has gathered: one takes the left press count, the other the button
 * state.
 */
#include "platform/real/terminal/mouse_tracker.h"

#include <curses.h>

#include <algorithm>

#include "platform/models/console_model.h"

namespace {

struct ButtonEvents {
    mmask_t pressed, released, clicked, doubleClicked, tripleClicked;
    int bit;
};

constexpr ButtonEvents buttonEvents[] = {
    {BUTTON1_PRESSED, BUTTON1_RELEASED, BUTTON1_CLICKED, BUTTON1_DOUBLE_CLICKED,
     BUTTON1_TRIPLE_CLICKED, mouseLeftButton},
    {BUTTON2_PRESSED, BUTTON2_RELEASED, BUTTON2_CLICKED, BUTTON2_DOUBLE_CLICKED,
     BUTTON2_TRIPLE_CLICKED, mouseMiddleButton},
    {BUTTON3_PRESSED, BUTTON3_RELEASED, BUTTON3_CLICKED, BUTTON3_DOUBLE_CLICKED,
     BUTTON3_TRIPLE_CLICKED, mouseRightButton},
};

int clicksIn(std::uint64_t events, const ButtonEvents& b) {
    if (events & b.clicked) return 1;
    if (events & b.doubleClicked) return 2;
    if (events & b.tripleClicked) return 3;
    return 0;
}

void press(MouseTracker& t, int buttons, int count) {
    t.held |= buttons;
    t.pressedSinceQuery |= buttons;
    if (buttons & mouseLeftButton) t.presses += count;  // only left presses are counted
}

void release(MouseTracker& t, int buttons) {
    t.held &= ~buttons;
}

// The terminal may be larger than the grid, so a cell outside lands on the nearest edge: with 80
// columns of 8 units, column 100 gives x = 632.
void placePointer(MouseTracker& t, int column, int row) {
    t.x = std::clamp(column, 0, screenColumns - 1) * mouseUnitsPerCell;
    t.y = std::clamp(row, 0, screenRows - 1) * mouseUnitsPerCell;
}

}  // namespace

void applyMouseReport(MouseTracker& t, std::uint64_t events, int column, int row) {
    for (const auto& b : buttonEvents) {
        if (events & b.pressed) press(t, b.bit, 1);
        if (events & b.released) release(t, b.bit);
        // curses merges a press and a release that arrive together into a click.
        if (const int clicks = clicksIn(events, b); clicks > 0) {
            // A double click adds 2 left presses and ends with the button up; pressedSinceQuery
            // still shows it to the next state query.
            press(t, b.bit, clicks);
            release(t, b.bit);
        }
    }
    placePointer(t, column, row);
}

void applyButtonReport(MouseTracker& t, const ButtonReport& r) {
    if (r.pressed) {
        press(t, r.buttons, 1);
    } else {
        release(t, r.buttons);
    }
    placePointer(t, r.column, r.row);
}

int takeMousePresses(MouseTracker& t) {
    const int n = t.presses;
    t.presses = 0;
    // held is left alone, so a left button that is still down goes on reading as down.
    t.pressedSinceQuery &= ~mouseLeftButton;
    return n;
}

MouseState queryMouseState(MouseTracker& t) {
    const MouseState state{t.held | t.pressedSinceQuery, t.x, t.y};
    t.pressedSinceQuery = 0;
    return state;
}
