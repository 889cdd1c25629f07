// The terminal shows the console grid's glyphs and colours: what capture-pane reads back with
// its escape sequences is what the program drew.
#include <gtest/gtest.h>

#include "e2e/e2e_support.h"

namespace {

void expectCell(const TerminalGrid& grid, int column, int row, const std::string& glyph,
                int pcForeground, int pcBackground) {
    ASSERT_GE(grid.size(), static_cast<std::size_t>(row));
    ASSERT_GE(grid[row - 1].size(), static_cast<std::size_t>(column)) << "row " << row;
    const TerminalCell& cell = grid[row - 1][column - 1];
    if (!glyph.empty()) {
        EXPECT_EQ(cell.glyph, glyph) << column << "," << row;
    }
    EXPECT_EQ(cell.foreground, terminalColorOf(pcForeground)) << column << "," << row;
    EXPECT_EQ(cell.background, terminalColorOf(pcBackground)) << column << "," << row;
}

}  // namespace

TEST(ScreenColours, MainMenuGlyphsAndColours) {
    TerminalOptions options;
    options.audio = "none";
    Terminal t(options);
    t.start();
    ASSERT_TRUE(reachMainMenu(t)) << t.screenText();
    const TerminalGrid grid = parseCapture(t.screenWithEscapes());
    expectCell(grid, 2, 1, "s", 11, 2);  // status line: light cyan on green
    expectCell(grid, 15, 1, "║", 11, 2);
    expectCell(grid, 1, 25, "V", 11, 2);  // version row
    expectCell(grid, 25, 7, "║", 10, 1);  // menu box: light green on blue
    expectCell(grid, 3, 5, "░", 10, 1);   // the banner's Z
    expectCell(grid, 19, 3, "╔", 10, 1);
    t.key("x");
    EXPECT_EQ(t.waitForExit(), 0);
}
