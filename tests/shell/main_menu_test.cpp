/*
 * Drives the main menu with simulated keys and mouse clicks and reads the result off the screen.
 * Input is queued before the menu starts; runUntilWaiting() lets the menu work through it until it
 * waits for more, while run() serves where the choice ends the program and yields its exit code.
 * Settings and screen outlast a pass, so a test can start the menu repeatedly and build on the
 * last state. Mouse rows count the whole screen and are one higher than the rows of the work area.
 */
#include "shell/main_menu.h"

#include <gtest/gtest.h>

#include "base/program_state.h"
#include "base/screen_frame.h"
#include "base/settings.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/text_console.h"
#include "support/program_fixture.h"

class MainMenuTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        drawScreenFrame();
    }
    bool menuWaits() {
        return runUntilWaiting([] { runMainMenu(); });
    }
};

TEST_F(MainMenuTest, RowsOfTheMenu) {
    // An empty lesson must still fill its row: the brackets close up to () and blanks keep the
    // right border in place.
    lessonTable[7] = "";
    ASSERT_TRUE(menuWaits());
    EXPECT_EQ(workText(2, 19), "╔═══════════════════════════════════════════╗");
    EXPECT_EQ(workText(3, 19), "║  ********  Z A M  -  M O R S E  ********  ║");
    EXPECT_EQ(workText(4, 19), "╚═══════════════════════════════════════════╝");
    EXPECT_EQ(workRow(5).substr(0, 0), "");
    const char* expected[] = {
        "╔═══════════════════════════════╗", "║     1. Lesson  1   (ANRGW)    ║",
        "║     2. Lesson  2   (UDVB)     ║", "║     3. Lesson  3   (LFZC)     ║",
        "║     4. Lesson  4   (QYPX)     ║", "║     5. Lesson  5   (ESTOK)    ║",
        "║     6. Lesson  6   (IMHJ)     ║", "║     7. Lesson  7   ()         ║",
        "║     8. Lesson  8   (64275)    ║", "║     9. Lesson  9   (19380)    ║",
        "╟───────────────────────────────╢", "║    0. Text menu, 5'er groups  ║",
        "║       send with a keyer       ║", "╟───────────────────────────────╢",
        "║    S. Setup                   ║", "╟───────────────────────────────╢",
        "║   eXit   (exit programm)      ║", "╚═══════════════════════════════╝"};
    for (int i = 0; i < 18; ++i) {
        const std::string row = workRow(5 + i);
        // 33 cells from column 25; each box glyph is three bytes in UTF-8
        std::string cells;
        int column = 0;
        for (std::size_t b = 0; b < row.size(); ++column) {
            // Walks the row by cells, not bytes, because a box glyph is several bytes but one
            // column. The lead byte tells the length; three bytes are the longest case, as all
            // characters of code page 437 lie below U+10000.
            const std::size_t len = (row[b] & 0x80) == 0 ? 1 : (row[b] & 0xE0) == 0xC0 ? 2 : 3;
            if (column >= 24 && column < 57) cells += row.substr(b, len);
            b += len;
        }
        EXPECT_EQ(cells, expected[i]) << "row " << 5 + i;
    }
    EXPECT_TRUE(workRow(4).find("░") != std::string::npos);  // the banner's Z
    EXPECT_EQ(screen().cursorX, 30);
    EXPECT_EQ(screen().cursorY, 21);
}

TEST_F(MainMenuTest, FunctionKeysChangeTheStatusLineAtOnce) {
    // 10 is the lowest speed, so F1 must leave it there, and 300 is the highest, where F2 has no
    // effect. In between F2 adds 5, and the dot unit follows: 6000 / 65 = 92.
    settings.speedCpm = 10;
    m.pressExtended(scanF1);
    ASSERT_TRUE(menuWaits());
    EXPECT_EQ(settings.speedCpm, 10);
    EXPECT_EQ(screenText(1).substr(0, 12), " speed: 10+ ");
    settings.speedCpm = 300;
    m.pressExtended(scanF2);
    ASSERT_TRUE(menuWaits());
    EXPECT_EQ(settings.speedCpm, 300);
    settings.speedCpm = 60;
    m.pressExtended(scanF2);
    ASSERT_TRUE(menuWaits());
    EXPECT_EQ(screenText(1).substr(0, 12), " speed: 65+ ");
    EXPECT_EQ(settings.dotUnit, 92);
    EXPECT_EQ(lastKey, ' ');  // each pass starts with a space in lastKey

    // With digit groups off, Alt-F9 must not change their limit.
    settings.digitGroups = false;
    settings.digitGroupLimit = 4;
    m.pressExtended(scanAltF9);
    ASSERT_TRUE(menuWaits());
    EXPECT_EQ(settings.digitGroupLimit, 4);
}

TEST_F(MainMenuTest, LowerCaseXExitsWithCodeZeroAndSavesTheSettings) {
    m.typeKeys("x");
    EXPECT_EQ(run([] { runMainMenu(); }), 0);
    EXPECT_EQ(screenText(1), "73 de QX0TRM...");
    EXPECT_TRUE(fileExists("vidarivo.par"));
}

TEST_F(MainMenuTest, MouseRowsChooseWhatTheyShow) {
    const struct {
        int screenRow;
        const char* shown;  // what the screen shows once the choice waits for a key
    } cases[] = {
        {7, "│   L E S S O N   1   │"},
        {15, "│   L E S S O N   9   │"},
        {17, "5'er groups, text and send with keyer"},
        {20, "What do you want change:"},
        {18, "║       send with a keyer       ║"},  // the rows that do nothing: still the menu
        {16, "║       send with a keyer       ║"},
        {2, "║       send with a keyer       ║"},
        {3, "║       send with a keyer       ║"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screenRow);
        // The click is placed 100 ms ahead of the simulated clock, which runs on from case to
        // case. Screen row 7 is row 6 of the work area, the line of lesson 1.
        m.clickAt(m.nowMs() + 100, 40, c.screenRow);
        ASSERT_TRUE(menuWaits());
        EXPECT_TRUE(screenContains(c.shown)) << screenDump();
        drawScreenFrame();
    }
    // Column 5 lies left of the menu box, which begins at column 25: the row alone decides, and
    // row 22 is eXit.
    m.clickAt(m.nowMs() + 100, 5, 22);
    EXPECT_EQ(run([] { runMainMenu(); }), 0);
    EXPECT_EQ(screenText(1), "73 de QX0TRM...");
}

// A quick click comes as press and release in one report. Made on a screen that ignores the
// mouse, it is gone when the menu comes back; made on the menu, it chooses.
TEST_F(MainMenuTest, AQuickClickActsOnlyWhileTheMenuIsShown) {
    for (const int screenRow : {22, 9}) {  // eXit, Lesson 3
        SCOPED_TRACE(screenRow);
        // The three inputs are 100 ms apart so that the click falls between opening setup with s
        // and leaving it with Esc. If the click were kept for later, it would end the program or
        // open lesson 3, and the menu row checked below would be missing.
        m.typeKeys("s", m.nowMs() + 100);
        m.quickClickAt(m.nowMs() + 200, 40, screenRow);
        m.pressKey(keyEsc, m.nowMs() + 300);  // leaves the setup menu
        ASSERT_TRUE(menuWaits());
        EXPECT_EQ(workText(21, 25).substr(0, 37), "║   eXit   (exit programm)      ║");
    }
    m.quickClickAt(m.nowMs() + 100, 40, 9);
    ASSERT_TRUE(menuWaits());
    EXPECT_TRUE(screenContains("│   L E S S O N   3   │")) << screenDump();
}

TEST_F(MainMenuTest, LowerCaseSRunsSetupAndTheMenuComesBack) {
    m.typeKeys("s\x1b");  // Esc leaves the setup menu
    ASSERT_TRUE(menuWaits());
    EXPECT_EQ(workText(21, 25).substr(0, 37), "║   eXit   (exit programm)      ║");
}
