/*
 * Checks the status line on row 1, the work window below it, the function keys that change the
 * settings shown there, and the title boxes. The tests change the global settings, call
 * refreshStatusLine or applyFunctionKey, and read the result back from the emulated screen. The
 * fixture's m supplies keys, clicks and a clock, so waiting is measured exactly in emulated
 * milliseconds. Settings carry over from step to step inside a test, so the order of the steps
 * matters.
 */
#include "base/screen_frame.h"

#include <gtest/gtest.h>

#include "base/function_keys.h"
#include "base/program_state.h"
#include "base/settings.h"
#include "base/title_box.h"
#include "platform/keyboard.h"
#include "platform/models/cp437.h"
#include "platform/text_console.h"
#include "support/program_fixture.h"

class StatusLineTest : public ProgramTest {};

TEST_F(StatusLineTest, StartValuesCharacterForCharacterInInfoColours) {
    drawScreenFrame();
    EXPECT_EQ(statusLineText(),
              " speed: 75+ 0 ║ tone: 800 ║ space: 3 ║ chars: 180 ║ Zif:on - 12 ║ 5'er:on "_cp);
    // trimRight also takes the blank that belongs to "on ", so one blank is put back before
    // comparing.
    EXPECT_EQ(trimRight(screenRow(1)) + " ",
              " speed: 75+ 0 ║ tone: 800 ║ space: 3 ║ chars: 180 ║ Zif:on - 12 ║ 5'er:on ");
    const Cell& first = screen().at(1, 1);
    EXPECT_EQ(foregroundOf(first.attribute), 11);
    EXPECT_EQ(backgroundOf(first.attribute), 2);
    // Row 12 lies in the work window, which has colours of its own: 10 on 1, against 11 on 2 in
    // the status line.
    EXPECT_EQ(backgroundOf(screen().at(40, 12).attribute), 1);
    EXPECT_EQ(foregroundOf(screen().at(40, 12).attribute), 10);
}

TEST_F(StatusLineTest, Variants) {
    // The fields keep their widths so that the separators stay in place: a limit of 9 is written
    // "9 ", and the off state is padded to the length of ":on - 12".
    const struct {
        int speedStep, limit;
        bool zif, five;
        const char* expected;
    } cases[] = {
        {5, 9, true, true,
         " speed: 75+ 5 ║ tone: 800 ║ space: 3 ║ chars: 180 ║ Zif:on - 9  ║ 5'er:on "},
        {10, 10, true, false,
         " speed: 75+10 ║ tone: 800 ║ space: 3 ║ chars: 180 ║ Zif:on - 10 ║ 5'er:off"},
        {0, 7, false, true,
         " speed: 75+ 0 ║ tone: 800 ║ space: 3 ║ chars: 180 ║ Zif: off    ║ 5'er:on "},
    };
    for (const auto& c : cases) {
        settings.speedStep = static_cast<std::int16_t>(c.speedStep);
        settings.digitGroupLimit = static_cast<std::int16_t>(c.limit);
        settings.digitGroups = c.zif;
        settings.fiveGroups = c.five;
        refreshStatusLine();
        // With five set the line ends in "on " and loses its blank to trimRight; "off" fills the
        // whole place and loses nothing.
        EXPECT_EQ(trimRight(screenRow(1)) + (c.five ? " " : ""), c.expected);
    }
}

TEST_F(StatusLineTest, LargestValuesGiveSeventySevenCharacters) {
    settings.speedCpm = 300;
    settings.speedStep = 90;
    settings.toneHz = 1500;
    settings.letterSpace = 25;
    settings.groupCharCount = 900;
    settings.digitGroupLimit = 12;
    settings.fiveGroups = false;
    refreshStatusLine();
    // Each of the five separators takes three UTF-8 bytes for one character, so 2 * 5 is taken off
    // the byte length. With fiveGroups off the line ends in "off", which leaves no blank to be
    // trimmed.
    EXPECT_EQ(trimRight(screenRow(1)).size() - 2 * 5, 77u);
}

TEST_F(StatusLineTest, RefreshKeepsTheWorkWindowAndHomesTheCursor) {
    drawScreenFrame();
    writeAt(10, 5, "keep me");
    gotoXY(30, 7);
    settings.speedCpm = 120;
    refreshStatusLine();
    // workText takes the row first, writeAt the column first; both calls mean the same place.
    EXPECT_EQ(workText(5, 10), "keep me");
    EXPECT_EQ(screenText(1, 1).substr(0, 12), " speed: 120+");
    EXPECT_EQ(screen().window.top, 2);
    EXPECT_EQ(whereX(), 1);
    EXPECT_EQ(whereY(), 1);
}

TEST_F(StatusLineTest, FunctionKeysStepToTheirBoundsAndRefresh) {
    // Rows with equal from and to stand on a bound and must not move. The step of the speed keys
    // is 5, so 297 would reach 302 and is held at 300.
    const struct {
        int scan;
        std::int16_t Settings::*field;
        int from, to;
    } cases[] = {
        {scanF1, &Settings::speedCpm, 10, 10},
        {scanF2, &Settings::speedCpm, 300, 300},
        {scanF2, &Settings::speedCpm, 297, 300},
        {scanF1, &Settings::speedCpm, 75, 70},
        {scanAltF1, &Settings::speedStep, 0, 0},
        {scanAltF2, &Settings::speedStep, 90, 90},
        {scanF3, &Settings::toneHz, 100, 100},
        {scanF4, &Settings::toneHz, 1500, 1500},
        {scanF5, &Settings::letterSpace, 3, 3},
        {scanF6, &Settings::letterSpace, 25, 25},
        {scanF7, &Settings::groupCharCount, 5, 5},
        {scanF8, &Settings::groupCharCount, 900, 900},
        {scanF7, &Settings::groupCharCount, 183, 178},
    };
    for (const auto& c : cases) {
        settings.*c.field = static_cast<std::int16_t>(c.from);
        EXPECT_TRUE(applyFunctionKey(c.scan));
        EXPECT_EQ(settings.*c.field, c.to) << "scan " << c.scan << " from " << c.from;
    }
    settings.speedCpm = 60;
    // The table above left speedStep at 90. With 0 the plus sign is followed by a blank, the last
    // of the 12 characters compared below.
    settings.speedStep = 0;
    applyFunctionKey(scanF2);
    // The key also recomputes the dot unit: with a timing factor of 6000, 6000 / 65 = 92.3,
    // rounded to 92.
    EXPECT_EQ(settings.dotUnit, 92);
    EXPECT_EQ(screenText(1).substr(0, 12), " speed: 65+ ");
}

TEST_F(StatusLineTest, ZifKeys) {
    // While the groups are off, Alt-F9 leaves 5 alone but brings 13, beyond the upper bound of 12,
    // back to 1. While they are on, it goes from 12 round to 1.
    settings.digitGroups = false;
    settings.digitGroupLimit = 5;
    applyFunctionKey(scanAltF9);
    EXPECT_EQ(settings.digitGroupLimit, 5);
    settings.digitGroupLimit = 13;
    applyFunctionKey(scanAltF9);
    EXPECT_EQ(settings.digitGroupLimit, 1);
    settings.digitGroups = true;
    settings.digitGroupLimit = 12;
    applyFunctionKey(scanAltF9);
    EXPECT_EQ(settings.digitGroupLimit, 1);
    applyFunctionKey(scanF9);
    EXPECT_FALSE(settings.digitGroups);
    applyFunctionKey(scanF10);
    EXPECT_FALSE(settings.fiveGroups);
    // F9 was accepted in the default scope just above. The narrower scope refuses it with false,
    // the same answer as for a key that has no function here.
    EXPECT_FALSE(applyFunctionKey(scanF9, FunctionKeyScope::speedToneSpace));
    EXPECT_FALSE(applyFunctionKey(scanHome));
}

TEST_F(StatusLineTest, MouseClickBeforeClearingDoesNotCountAsEsc) {
    // This click has already happened when the clicks are cleared, so lastKey keeps its 'y'. The
    // later click comes after the clearing and does turn lastKey into Esc.
    m.clickAt(0, 10, 10);
    m.delay(100);
    clearMouseClicks();
    lastKey = 'y';
    mouseClickAsEsc();
    EXPECT_EQ(lastKey, 'y');
    m.clickAt(200, 10, 10);
    m.delay(200);
    mouseClickAsEsc();
    EXPECT_EQ(lastKey, keyEsc);
}

TEST_F(StatusLineTest, WaitForKeyLeavesTheKeyAndThePauseTakesTwoHundredMs) {
    m.typeKeys("a", 5000);
    waitForKeyThenPause();
    EXPECT_EQ(m.nowMs(), 5200);
    EXPECT_EQ(readKey(), 'a');
}

TEST_F(StatusLineTest, TitleBoxFramesItsText) {
    drawScreenFrame();
    // The text has 21 characters, so the box is 23 wide and covers columns 29 to 51 in rows 3 to
    // 5. Without a BoxLines argument its lines are single.
    drawTitleBox(29, 3, "   L E S S O N   1   ");
    EXPECT_EQ(workText(3, 29), "┌─────────────────────┐");
    EXPECT_EQ(workText(4, 29), "│   L E S S O N   1   │");
    EXPECT_EQ(workText(5, 29), "└─────────────────────┘");
    drawTitleBox(19, 2, "  ********  Z A M  -  M O R S E  ********  ", BoxLines::twin);
    EXPECT_EQ(workText(2, 19), "╔═══════════════════════════════════════════╗");
}
