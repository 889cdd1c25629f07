/*
 * Tests how the title screen times a wait, turns the reading into a factor and compares it with
 * the set one. Two functions are checked with plain numbers; the full run is watched through
 * onTimeAdvanced, because the messages are no longer on the screen when it returns.
 */
#include "shell/title_screen.h"

#include <gtest/gtest.h>

#include "base/settings.h"
#include "support/program_fixture.h"

class TitleScreenTest : public ProgramTest {};

TEST_F(TitleScreenTest, MeasuredFactorAndTheAcceptedWindow) {
    EXPECT_EQ(measuredTimingFactor(200), 5900);
    EXPECT_EQ(measuredTimingFactor(197), 6000);
    EXPECT_EQ(measuredTimingFactor(203), 5900);
    EXPECT_EQ(measuredTimingFactor(100), 11900);
    EXPECT_EQ(measuredTimingFactor(-50), -23800);  // the clock went back
    // A day has 8640000 hundredths of a second, so a wait of 200 across midnight reads 200 -
    // 8640000 = -8639800.
    EXPECT_EQ(measuredTimingFactor(-8639800), 0);  // a midnight between the readings
    EXPECT_EQ(measuredTimingFactor(0), 0);
    const struct {
        int measured;
        bool accepted;
    } cases[] = {{5800, true},  {6200, true}, {5700, false},
                 {6300, false}, {0, false},   {-100, false}};
    // The window reaches 200 to either side of the set factor, both ends included.
    for (const auto& c : cases)
        EXPECT_EQ(timingFactorAccepted(c.measured, 6000), c.accepted) << c.measured;
    EXPECT_TRUE(timingFactorAccepted(11900, 11900));
}

TEST_F(TitleScreenTest, ExactWaitShowsOkThenTheFrame) {
    bool okShown = false;
    m.onTimeAdvanced = [&](std::int64_t) {
        if (screenRow(21).find("5900  -  OK") != std::string::npos) okShown = true;
    };
    runTitleScreen();
    EXPECT_TRUE(okShown);
    EXPECT_EQ(screenText(25), "VERSION 3.60E");
    EXPECT_EQ(screenText(1).substr(0, 10), " speed: 75");
    EXPECT_EQ(workText(12), "");
}

TEST_F(TitleScreenTest, FastWaitWarnsForTenSeconds) {
    // The wait ends in half its time, so the reading falls from about 200 to about 100, and a
    // factor near 11900 lies far outside the window.
    m.delayRate = 0.5;
    bool warned = false;
    std::int64_t warnedAt = -1;
    m.onTimeAdvanced = [&](std::int64_t now) {
        if (!warned &&
            screenRow(19).find("Please check your CPU-speed setting !!!") != std::string::npos) {
            warned = true;
            warnedAt = now;
        }
    };
    const std::int64_t start = m.nowMs();
    runTitleScreen();
    EXPECT_TRUE(warned);
    EXPECT_GE(m.nowMs() - start, 5000);  // ten seconds of warning at half speed
    EXPECT_GT(warnedAt, 0);
}
