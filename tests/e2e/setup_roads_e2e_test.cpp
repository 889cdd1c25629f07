// The setup as a user takes it: the speed editor, the colour setup read back from the
// terminal's colours, and the lesson editor.
#include <gtest/gtest.h>

#include "e2e/e2e_assertions.h"
#include "e2e/e2e_support.h"

namespace {

const TerminalCell& cellAt(const TerminalGrid& grid, int column, int row) {
    static const TerminalCell missing;
    if (row - 1 >= static_cast<int>(grid.size()) ||
        column - 1 >= static_cast<int>(grid[row - 1].size()))
        return missing;
    return grid[row - 1][column - 1];
}

}  // namespace

TEST(SetupRoads, SpeedEditorColourSetupAndLessonEditor) {
    TerminalOptions options;
    options.audio = "none";
    Terminal t(options);
    ASSERT_TRUE(startAtMainMenu(t)) << t.screenText();
    t.key("s");
    ASSERT_TRUE(shows(t, "What do you want change:"));

    t.key("1");
    ASSERT_TRUE(shows(t, "The speed setting now: 75 character/min (15 WPM)"));
    t.type("120");
    t.key("Enter");
    ASSERT_TRUE(shows(t, " speed: 120+ 0"));
    ASSERT_TRUE(shows(t, "1. speed (120 character's/min)"));

    t.key("c");
    ASSERT_TRUE(shows(t, "C O L O R   S E T U P"));
    t.key("2");
    ASSERT_TRUE(shows(t, "Textcolor        00-15 :"));
    {
        // The sample grid: " M " in colour t on background b, row b + 6 of the work window.
        const TerminalGrid grid = parseCapture(t.screenWithEscapes());
        const TerminalCell& m = cellAt(grid, 17 + 3 * 14 + 1, 4 + 6 + 1);  // t 14 on b 4
        EXPECT_EQ(m.glyph, "M");
        EXPECT_EQ(m.foreground, terminalColorOf(14));
        EXPECT_EQ(m.background, terminalColorOf(4));
    }
    t.type("14");
    ASSERT_TRUE(shows(t, "Background color   1-8 :"));
    t.type("2");  // yellow on blue: readable, no confirmation
    ASSERT_TRUE(shows(t, "What do you want change:"));
    {
        const TerminalGrid grid = parseCapture(t.screenWithEscapes());
        const TerminalCell& w = cellAt(grid, 6, 5);  // "What do you ..." at work row 4
        EXPECT_EQ(w.glyph, "W");
        EXPECT_EQ(w.foreground, terminalColorOf(14));
        EXPECT_EQ(w.background, terminalColorOf(1));
    }

    t.key("6");
    ASSERT_TRUE(shows(t, "change lesson"));
    t.key("7");
    ASSERT_TRUE(shows(t, "Input the new letters (max. 6 letters):"));
    t.type("abc");
    t.key("Enter");
    ASSERT_TRUE(shows(t, "7. lesson  7    (ABC)"));
    t.key("Escape");
    ASSERT_TRUE(shows(t, "What do you want change:"));
    t.key("Escape");
    ASSERT_TRUE(shows(t, "7. Lesson  7   (ABC)"));
    t.key("x");
    EXPECT_EQ(t.waitForExit(), 0);
}
