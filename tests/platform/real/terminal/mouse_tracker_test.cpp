/*
 * Feeds button reports to a MouseTracker and reads them back through its two views: the current
 * position and held buttons, and a count of left presses that is cleared by reading. Reports come
 * in either as curses event masks or as a ButtonReport, and both must lead to the same state.
 * Queries change state as well, since a click that was over before anyone asked is shown down once
 * and then up, so the order of calls in each test matters.
 */
#include "platform/real/terminal/mouse_tracker.h"

#include <curses.h>
#include <gtest/gtest.h>

namespace {

TEST(MouseTracker, NoReportsMeansNoPressesAndNoButtonDown) {
    MouseTracker t;
    EXPECT_EQ(takeMousePresses(t), 0);
    EXPECT_EQ(queryMouseState(t).buttons, 0);
}

TEST(MouseTracker, PressAndReleaseAreSeparateAndLeftPressesAreCounted) {
    MouseTracker t;
    applyMouseReport(t, BUTTON1_PRESSED, 9, 4);
    MouseState s = queryMouseState(t);
    EXPECT_EQ(s.buttons, mouseLeftButton);
    // Cells are counted from 0 and are 8 units wide and high: column 9 gives 9 * 8 = 72, row 4
    // gives 4 * 8 = 32.
    EXPECT_EQ(s.x, 72);  // column 10, row 5
    EXPECT_EQ(s.y, 32);
    EXPECT_EQ(queryMouseState(t).buttons, mouseLeftButton);  // held until released
    applyMouseReport(t, BUTTON1_RELEASED, 9, 4);
    EXPECT_EQ(queryMouseState(t).buttons, 0);
    applyMouseReport(t, BUTTON1_PRESSED, 0, 0);
    applyMouseReport(t, BUTTON1_RELEASED, 0, 0);
    // The count gathers both presses, although the second was released before any query saw it.
    EXPECT_EQ(takeMousePresses(t), 2);
    EXPECT_EQ(takeMousePresses(t), 0);  // read and cleared
}

TEST(MouseTracker, MiddleAndRightButtonsAreHeldButNotCounted) {
    MouseTracker t;
    applyMouseReport(t, BUTTON2_PRESSED, 1, 1);
    EXPECT_EQ(queryMouseState(t).buttons, mouseMiddleButton);
    applyMouseReport(t, BUTTON3_PRESSED, 1, 1);
    EXPECT_EQ(queryMouseState(t).buttons, mouseMiddleButton | mouseRightButton);
    applyMouseReport(t, BUTTON2_RELEASED, 1, 1);
    EXPECT_EQ(queryMouseState(t).buttons, mouseRightButton);
    EXPECT_EQ(takeMousePresses(t), 0);
}

TEST(MouseTracker, AClickThatCameWholeReadsDownOnceThenUp) {
    MouseTracker merged;  // curses merged press and release into one click
    applyMouseReport(merged, BUTTON1_CLICKED, 3, 2);
    MouseTracker apart;  // both came before the program asked
    applyButtonReport(apart, {mouseLeftButton, true, 3, 2});
    applyButtonReport(apart, {mouseLeftButton, false, 3, 2});
    for (MouseTracker* t : {&merged, &apart}) {
        EXPECT_EQ(queryMouseState(*t).buttons, mouseLeftButton);
        EXPECT_EQ(queryMouseState(*t).buttons, 0);
        EXPECT_EQ(takeMousePresses(*t), 1);
    }
    // A double click is one report but counts as two presses.
    applyMouseReport(merged, BUTTON1_DOUBLE_CLICKED, 3, 2);
    EXPECT_EQ(takeMousePresses(merged), 2);
}

// A click on a screen that ignores the mouse is gone once the clicks are cleared; a button
// still held is not.
TEST(MouseTracker, ClearingTheClicksForgetsAClickButNotAHeldButton) {
    MouseTracker t;
    applyMouseReport(t, BUTTON1_CLICKED, 3, 2);
    EXPECT_EQ(takeMousePresses(t), 1);
    // Without the take before it, this first query would have shown the click as down.
    EXPECT_EQ(queryMouseState(t).buttons, 0);
    // One mask may carry events of several buttons. Taking the count returns 1 for the left press,
    // and the middle click still reads down once before only the held left button remains.
    applyMouseReport(t, BUTTON1_PRESSED | BUTTON2_CLICKED, 3, 2);
    EXPECT_EQ(takeMousePresses(t), 1);
    EXPECT_EQ(queryMouseState(t).buttons, mouseLeftButton | mouseMiddleButton);
    EXPECT_EQ(queryMouseState(t).buttons, mouseLeftButton);
}

TEST(MouseTracker, AReleaseOfAnyButtonLetsAllGo) {
    MouseTracker t;
    applyButtonReport(t, {mouseLeftButton, true, 0, 0});
    applyButtonReport(t, {mouseMiddleButton, true, 0, 0});
    applyButtonReport(t, {mouseLeftButton | mouseMiddleButton | mouseRightButton, false, 5, 6});
    // The presses and the release all came before any query, so the first answer may still show
    // the buttons down; it is thrown away and the second one checked.
    queryMouseState(t);
    const MouseState s = queryMouseState(t);
    EXPECT_EQ(s.buttons, 0);
    // The position comes from the release, not from the presses: 5 * 8 and 6 * 8.
    EXPECT_EQ(s.x, 40);
    EXPECT_EQ(s.y, 48);
}

TEST(MouseTracker, APressAfterAMergedClickStaysDown) {
    MouseTracker t;
    applyMouseReport(t, BUTTON1_CLICKED, 3, 2);
    // The new press must cancel the release still owed to the click; otherwise the second query
    // would read up while the button is held.
    applyMouseReport(t, BUTTON1_PRESSED, 3, 2);
    EXPECT_EQ(queryMouseState(t).buttons, mouseLeftButton);
    EXPECT_EQ(queryMouseState(t).buttons, mouseLeftButton);
}

TEST(MouseTracker, PointerOutsideTheScreenIsKeptOnItsEdge) {
    MouseTracker t;
    applyMouseReport(t, BUTTON1_PRESSED, 120, 40);
    const MouseState s = queryMouseState(t);
    // Column 120 is held at 79 and row 40 at 24, the last cell of an 80 by 25 screen.
    EXPECT_EQ(s.x, 8 * 79);
    EXPECT_EQ(s.y, 8 * 24);
}

}  // namespace
