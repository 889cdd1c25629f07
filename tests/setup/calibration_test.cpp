#include "setup/calibration.h"

#include <gtest/gtest.h>

#include "base/program_state.h"
#include "base/screen_frame.h"
#include "base/settings.h"
#include "platform/keyboard.h"
#include "platform/nearest.h"
#include "platform/text_console.h"
#include "support/program_fixture.h"

class CalibrationTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        drawScreenFrame();
    }
    // Runs the calibration with the keys of the adjustment screen typed long after the
    // measurement, and keeps the screen as it stood just before the first of them.
    void calibrate(const std::string& keys) {
        // The keys come 100 seconds of machine time after the start, so none of them can disturb
        // the measurement.
        const std::int64_t keysAtMs = m.nowMs() + 100000;
        measuringScreen.clear();
        adjustmentScreen.clear();
        m.onTimeAdvanced = [&](std::int64_t now) {
            // The empty check makes this a single snapshot: the first clock advance at or after
            // the key time.
            if (now >= keysAtMs && adjustmentScreen.empty()) adjustmentScreen = screenDump();
            if (measuringScreen.empty()) measuringScreen = screenDump();
            // Once set this stays set, even when the row is overwritten later. It is not cleared
            // here, so a caller that runs several calibrations resets it before each.
            if (workText(10, 10).rfind("Automatische", 0) == 0) germanShown = true;
        };
        m.typeKeys(keys, keysAtMs);
        run(calibrateTimingFactor);
        // The callback refers to the local keysAtMs, so it must be removed before this method
        // returns.
        m.onTimeAdvanced = nullptr;
    }
    std::string measuringScreen, adjustmentScreen;
    bool germanShown = false;
};

TEST_F(CalibrationTest, FactorFromTheMeasuredWait) {
    // The quotient is rounded to a whole number and then multiplied by 100: 59.4 becomes 59 and
    // 5900, 118.8 becomes 119 and 11900.
    const struct {
        double delayRate;
        int factor;
        bool german;
    } cases[] = {
        {1.0, 5900, false},   // 29700 / 500 = 59.4
        {1.1, 5400, false},   // 29700 / 550 = 54
        {0.9, 6600, false},   // 29700 / 450 = 66
        {0.5, 11900, false},  // 29700 / 250 = 118.8
        // The whole measurement takes 5 ms: the clock does not reach its next hundredth.
        {0.001, 5900, true},
        // 29700 / 50 * 100 is beyond 16 bits: held at the upper limit from the start.
        {0.1, 20000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delayRate);
        m.delayRate = c.delayRate;
        germanShown = false;
        calibrate("\r");
        EXPECT_EQ(settings.timingFactor, c.factor);
        // The dot unit must follow the factor: 5900 / 75 = 78.67 gives 79.
        EXPECT_EQ(settings.dotUnit, nearest(c.factor / 75.0));
        EXPECT_EQ(germanShown, c.german);
        EXPECT_NE(adjustmentScreen.find("The new factor: " + std::to_string(c.factor) + "\n"),
                  std::string::npos)
            << adjustmentScreen;
        EXPECT_EQ(workText(10), "");
        // The adjustment was ended with Return, yet lastKey must read as a space afterwards.
        EXPECT_EQ(lastKey, keySpace);
    }
}

TEST_F(CalibrationTest, MeasuringAndAdjustmentScreens) {
    calibrate("\x1b");
    EXPECT_NE(measuringScreen.find("!!!   Automatic CPU-speed setting   !!!"), std::string::npos);
    EXPECT_NE(measuringScreen.find("═════════ DON'T PRESS ANY KEY ═════════"), std::string::npos);
    EXPECT_NE(adjustmentScreen.find("!!!  A T T E N T I O N  !!!\n"), std::string::npos);
    EXPECT_NE(adjustmentScreen.find("  Speed 60 (12 WPM) and space 3 is the \"PARIS\" setting!\n"),
              std::string::npos);
    EXPECT_NE(adjustmentScreen.find("         Change it with \" + - \" !\n"), std::string::npos);
    // Esc also ends the adjustment and keeps the measured factor.
    EXPECT_EQ(settings.timingFactor, 5900);
}

TEST_F(CalibrationTest, MeasuringScreenBlinksYellow) {
    Cell first;
    m.onTimeAdvanced = [&](std::int64_t) {
        // Samples the cell again at each clock advance until it is no longer blank, then keeps
        // that first visible character with its attribute.
        if (first.character == ' ') first = screen().at(23, 3);
    };
    m.typeKeys("\r", m.nowMs() + 100000);
    run(calibrateTimingFactor);
    m.onTimeAdvanced = nullptr;
    EXPECT_EQ(first.character, '!');
    EXPECT_EQ(foregroundOf(first.attribute), 14);
    EXPECT_TRUE(blinkOf(first.attribute));
    EXPECT_EQ(backgroundOf(first.attribute), settings.textBackColor);
}

TEST_F(CalibrationTest, PlusAndMinusWithinTheLimits) {
    // Each key moves the factor by 100. From 11900, 81 pluses reach exactly 20000; with 85 the
    // surplus four are not remembered, so one minus gives 19900. From 5900, 70 minuses would give
    // -1100 and stop at 100. In the last case x changes nothing: 5900 + 100 + 100 - 100 + 100 =
    // 6100.
    const struct {
        double delayRate;
        std::string keys;
        int factor;
    } cases[] = {
        {0.5, std::string(81, '+') + "\r", 20000},
        {0.5, std::string(85, '+') + "-\r", 19900},
        {1.0, std::string(70, '-') + "\x1b", 100},
        {1.0, "+x+-+\x1b", 6100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        m.delayRate = c.delayRate;
        calibrate(c.keys);
        EXPECT_EQ(settings.timingFactor, c.factor);
        EXPECT_FALSE(m.keysPending());
    }
}

TEST_F(CalibrationTest, ParisTestLeavesSixtyAndThree) {
    // Start values that differ from the expected results, so the checks below show that parisTest
    // itself set them.
    settings.speedCpm = 120;
    settings.letterSpace = 7;
    hiddenText = true;
    fileStatus = 2;
    textBuffer[5] = "old";
    m.typeKeys("x", 100'000'000);  // answers the sender's closing prompt
    run(parisTest);
    EXPECT_EQ(settings.speedCpm, 60);
    EXPECT_EQ(settings.letterSpace, 3);
    EXPECT_EQ(settings.dotUnit, 100);
    EXPECT_FALSE(hiddenText);
    EXPECT_EQ(textBuffer[1].str(),
              "PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS");
    // Twelve words of five letters and eleven spaces: 60 + 11 = 71.
    EXPECT_EQ(textBuffer[1].size(), 71u);
    // A line left from an earlier text must not be sent along with the PARIS line.
    EXPECT_TRUE(textBuffer[5].empty());
    EXPECT_EQ(lastKey, keySpace);
}

TEST_F(CalibrationTest, ParisTestKeysTwelveParisInOneMinute) {
    m.typeKeys(" ", 200000);  // the sender's closing prompt, long after the text
    run(parisTest);
    std::string paris = ".--. .- .-. .. ...";
    for (int i = 1; i < 12; ++i) paris += " / .--. .- .-. .. ...";
    EXPECT_NE(keyedMorse(100).find("-.-.- / " + paris + " / .-.-."), std::string::npos)
        << keyedMorse(100);
    std::vector<ToneSegment> marks;
    // Only tones at the keying pitch count as marks; a tone of another pitch would shift the
    // indices below.
    for (const ToneSegment& t : m.toneSegments()) {
        if (t.hz == settings.toneHz) marks.push_back(t);
    }
    // After V V V and KA (17 marks) come 12 x 14 marks; 12 x 43 + 11 x 7 units of 100 ms.
    ASSERT_GE(marks.size(), 17u + 168u);
    // The 17 marks before the text are skipped. PARIS has 4 + 2 + 3 + 2 + 3 = 14 marks, so the
    // twelfth word ends at index 17 + 167.
    const ToneSegment& first = marks[17];
    const ToneSegment& last = marks[17 + 167];
    // 516 + 77 = 593 units make 59300 ms. The word space of 7 units after the last word is not in
    // this span; with it the twelve words fill 60000 ms.
    EXPECT_EQ(last.startMs + last.lengthMs - first.startMs, 59300);
    EXPECT_EQ(settings.speedCpm, 60);
    EXPECT_EQ(settings.letterSpace, 3);
}
