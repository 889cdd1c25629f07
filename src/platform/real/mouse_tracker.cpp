/*
 * Folds curses button events into a press count, a set of held buttons and a pointer position,
 * which callers read at their own pace. applyMouseReport accumulates into the tracker,
 * takeMousePresses empties the count, and queryMouseState hands out the state and then lifts
 * buttons that were only clicked.
 */
#include "platform/real/mouse_tracker.h"

#include <curses.h>

#include <algorithm>

#include "platform/console_model.h"

namespace {

constexpr int cellUnits = 8;

struct ButtonEvents {
    mmask_t pressed, released, clicked, doubleClicked, tripleClicked;
    int bit;
    bool counted;  // only left presses are counted
};

constexpr ButtonEvents buttonEvents[] = {
    {BUTTON1_PRESSED, BUTTON1_RELEASED, BUTTON1_CLICKED, BUTTON1_DOUBLE_CLICKED,
     BUTTON1_TRIPLE_CLICKED, mouseLeftButton, true},
    {BUTTON2_PRESSED, BUTTON2_RELEASED, BUTTON2_CLICKED, BUTTON2_DOUBLE_CLICKED,
     BUTTON2_TRIPLE_CLICKED, mouseMiddleButton, false},
    {BUTTON3_PRESSED, BUTTON3_RELEASED, BUTTON3_CLICKED, BUTTON3_DOUBLE_CLICKED,
     BUTTON3_TRIPLE_CLICKED, mouseRightButton, false},
};

int clicksIn(std::uint64_t events, const ButtonEvents& b) {
    if (events & b.clicked) return 1;
    if (events & b.doubleClicked) return 2;
    if (events & b.tripleClicked) return 3;
    return 0;
}

}  // namespace

void applyMouseReport(MouseTracker& t, std::uint64_t events, int column, int row) {
    for (const auto& b : buttonEvents) {
        int presses = 0;
        if (events & b.pressed) {
            presses = 1;
            t.state.buttons |= b.bit;
            // A new press cancels the release left over from an earlier click, or a query would
            // drop the button while it is still held.
            t.releaseAfterQuery &= ~b.bit;
        }
        if (events & b.released) t.state.buttons &= ~b.bit;
        // curses merges a press and a release that arrive together into a click: the button
        // then reads down once, and up after that.
        if (const int clicks = clicksIn(events, b); clicks > 0) {
            presses += clicks;
            t.state.buttons |= b.bit;
            t.releaseAfterQuery |= b.bit;
        }
        if (b.counted) t.presses += presses;
    }
    // Clamping comes before scaling: column -1 gives x = 0 and column 3 gives 24.
    t.state.x = std::clamp(column, 0, screenColumns - 1) * cellUnits;
    t.state.y = std::clamp(row, 0, screenRows - 1) * cellUnits;
}

int takeMousePresses(MouseTracker& t) {
    const int n = t.presses;
    t.presses = 0;
    return n;
}

MouseState queryMouseState(MouseTracker& t) {
    // Copied before the clearing below, so a click reads as down in this one answer.
    const MouseState state = t.state;
    t.state.buttons &= ~t.releaseAfterQuery;
    t.releaseAfterQuery = 0;
    return state;
}
