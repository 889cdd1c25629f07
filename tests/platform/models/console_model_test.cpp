/*
 * Checks the text console's model by driving it through its free functions and reading back its
 * cells, cursor, window and attribute. The cursor is given relative to the window, starting at 1,
 * while cells are read at screen positions, so the two kinds of coordinates differ once a window
 * is set. Each test builds its own model, so nothing carries over between them.
 */
#include "platform/models/console_model.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Both ends are included, so 11 to 15 gives five characters; at() takes the column first.
std::string rowText(const ConsoleModel& m, int row, int from, int to) {
    std::string s;
    for (int x = from; x <= to; ++x) s.push_back(static_cast<char>(m.at(x, row).character));
    return s;
}

}  // namespace

TEST(ConsoleModel, InvalidWindowsHaveNoEffect) {
    ConsoleModel m;
    modelSetWindow(m, 1, 2, 80, 24);
    modelGotoXY(m, 5, 5);
    // In order: left below 1, right past 80, bottom past 25, right before left, bottom above top.
    const struct {
        int l, t, r, b;
    } invalid[] = {{0, 1, 80, 25}, {1, 1, 81, 25}, {1, 1, 80, 26}, {10, 5, 9, 6}, {10, 5, 20, 4}};
    for (const auto& w : invalid) {
        modelSetWindow(m, w.l, w.t, w.r, w.b);
        EXPECT_EQ(m.window.top, 2);
        EXPECT_EQ(m.window.bottom, 24);
        EXPECT_EQ(m.cursorX, 5);
    }
    // A valid window homes the cursor; the rejected ones left it at 5, so they did not even do
    // that.
    modelSetWindow(m, 10, 10, 20, 12);
    EXPECT_EQ(m.cursorX, 1);
    EXPECT_EQ(m.cursorY, 1);
    modelGotoXY(m, 12, 1);  // outside the 11-column window
    EXPECT_EQ(m.cursorX, 1);
}

TEST(ConsoleModel, WritesWrapAtTheWindowEdgeAndScroll) {
    ConsoleModel m;
    modelSetWindow(m, 11, 3, 15, 4);  // 5 columns, 2 rows
    modelSetBackground(m, 1);
    modelClearWindow(m);
    modelWrite(m, "abcdefgh");
    EXPECT_EQ(rowText(m, 3, 11, 15), "abcde");
    EXPECT_EQ(rowText(m, 4, 11, 15), "fgh  ");
    modelWrite(m, "ij");  // fills row 2, wraps below the last row: scrolls
    EXPECT_EQ(rowText(m, 3, 11, 15), "fghij");
    EXPECT_EQ(rowText(m, 4, 11, 15), "     ");
    // The wrap comes with the fifth character itself, so a full last row scrolls at once.
    EXPECT_EQ(m.cursorY, 2);
    EXPECT_EQ(m.at(10, 3).character, ' ');  // outside the window untouched
    modelWrite(m, "x\r\ny");
    EXPECT_EQ(rowText(m, 3, 11, 15), "x    ");
    EXPECT_EQ(rowText(m, 4, 11, 15), "y    ");
}

TEST(ConsoleModel, DeleteLineMovesTheRowsBelowUp) {
    ConsoleModel m;
    modelSetWindow(m, 1, 1, 10, 3);
    modelWrite(m, "one\r\ntwo\r\nthree");
    // Column 4 shows that the whole row goes, not just the part from the cursor.
    modelGotoXY(m, 4, 1);
    modelDeleteLine(m);
    EXPECT_EQ(rowText(m, 1, 1, 5), "two  ");
    EXPECT_EQ(rowText(m, 2, 1, 5), "three");
    EXPECT_EQ(rowText(m, 3, 1, 5), "     ");
}

TEST(ConsoleModel, ColoursAndBlinkMakeTheAttribute) {
    ConsoleModel m;
    // The blink flag travels inside the colour number, so a later plain 10 switches blinking off
    // and leaves background 4 alone.
    modelSetForeground(m, 14 + blinkColor);
    modelSetBackground(m, 4);
    modelWrite(m, "A");
    const Cell c = m.at(1, 1);
    EXPECT_EQ(foregroundOf(c.attribute), 14);
    EXPECT_EQ(backgroundOf(c.attribute), 4);
    EXPECT_TRUE(blinkOf(c.attribute));
    modelSetForeground(m, 10);
    EXPECT_FALSE(blinkOf(m.attribute));
    EXPECT_EQ(backgroundOf(m.attribute), 4);
}
