#include "sending/text_sender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "morse/morse_table.h"
#include "platform/keyboard.h"
#include "support/sending_support.h"

class TextSenderTest : public PracticeTest {
  protected:
    void startFresh() override {
        PracticeTest::startFresh();
        setSpeed(60);  // a dot unit of 100 ms
        sendColumn = 6;
        sendRow = 4;
        sentChars = 0;
    }
};

TEST_F(TextSenderTest, SpeedReportAndPrompt) {
    const struct {
        std::vector<std::string> lines;
        int timingFactor;
        const char* report;
    } cases[] = {
        // 42 dots of 4 units and a line gap of 4 at 206 ms a unit: 35.4 s.
        {{std::string(42, 'E')}, 12360, "42 characters in 35 seconds, this is speed 72 = 14 WPM"},
        {{}, 6000, "0 characters in 1 seconds, this is speed 0 = 0 WPM"},
        // 15 lines of 80 without a space: 1200 * 400 ms and 14 line gaps of 400 ms.
        {std::vector<std::string>(15, std::string(80, 'E')), 6000,
         "1200 characters in 485 seconds, this is speed 148 = 30 WPM"},
    };
    for (const auto& c : cases) {
        startFresh();
        settings.timingFactor = static_cast<std::int16_t>(c.timingFactor);
        recomputeDotUnit();
        for (std::size_t i = 0; i < c.lines.size(); ++i) textBuffer[i + 1] = c.lines[i];
        answerPromptLater();
        sendText();
        EXPECT_EQ(reportRow(), c.report);
        EXPECT_EQ(promptRow(), "Press any key or press \"O\" for other options");
        EXPECT_EQ(lastKey, 'y');
        // The end sign closes every sending: AR as the last five elements.
        const std::vector<std::int64_t> tones = toneLengths();
        ASSERT_GE(tones.size(), 5u);
        const int dot = settings.dotUnit, dash = 3 * settings.dotUnit;
        EXPECT_EQ(std::vector<std::int64_t>(tones.end() - 5, tones.end()),
                  (std::vector<std::int64_t>{dot, dash, dot, dash, dot}));
    }
}

TEST_F(TextSenderTest, CharactersSpacesAndWhatIsShown) {
    const struct {
        const char* line;
        const char* shown;
        std::vector<std::int64_t> silences;  // between the tones, ms
    } cases[] = {
        {"EE", "EE", {300}},
        {"E   E", "E   E", {700}},   // only the first space of a run is a word gap
        {"e#E", "E E", {700}},       // lower case keyed upper; no code: a space
        {"E\xe1 E", "E  E", {700}},  // above 154: a space
        {"A", "A", {100}},
    };
    for (const auto& c : cases) {
        startFresh();
        fillText({c.line});
        answerPromptLater();
        sendText();
        EXPECT_EQ(workText(5, 6), c.shown) << c.line;
        std::vector<std::int64_t> silences = innerSilences();
        silences.resize(c.silences.size());  // the end sign follows
        EXPECT_EQ(silences, c.silences) << c.line;
    }
}

// The whole timeline in dot units: text, line gap, the three units and AR.
TEST_F(TextSenderTest, TimelineIsTheSumOfTheGaps) {
    for (int space : {3, 5}) {
        startFresh();
        settings.letterSpace = static_cast<std::int16_t>(space);
        fillText({"AN E"});
        answerPromptLater();
        sendText();
        const int L = space;
        // (units, audible) in order; silences after elements are one unit.
        const std::vector<std::pair<int, bool>> units = {
            {1, true}, {1, false},
            {3, true}, {1 + (L - 1), false},  // A
            {3, true}, {1, false},
            {1, true}, {1 + (L - 1) + 2 * (L - 1), false},      // N, space
            {1, true}, {1 + (L - 1) + 2 * (L - 1) + 3, false},  // E, line, end
            {1, true}, {1, false},
            {3, true}, {1, false},
            {1, true}, {1, false},
            {3, true}, {1, false},
            {1, true}, {1, false},  // AR
        };
        std::vector<ToneEvent> expected;
        std::int64_t t = 0;
        for (auto [n, on] : units) {
            if (expected.empty() || (expected.back().hz == 800) != on)
                expected.push_back({t, on ? 800 : silentToneHz});
            t += 100 * n;
        }
        EXPECT_EQ(m.tones(), expected) << "letter space " << space;
    }
}

TEST_F(TextSenderTest, SpeedRamp) {
    const struct {
        int speedStep, length;
        int interval;  // 0: the whole step from the first character
    } cases[] = {{20, 110, 5}, {25, 20, 0}};
    for (const auto& c : cases) {
        startFresh();
        settings.speedStep = static_cast<std::int16_t>(c.speedStep);
        fillText({std::string(std::min(c.length, 80), 'E'),
                  std::string(std::max(c.length - 80, 0), 'E')});
        answerPromptLater();
        sendText();
        const std::vector<std::int64_t> tones = toneLengths();
        ASSERT_EQ(tones.size(), static_cast<std::size_t>(c.length + 5));
        for (int p = 1; p <= c.length; ++p) {
            const int steps = c.interval == 0 ? c.speedStep : std::min(c.speedStep, p / c.interval);
            // The exact unit on a whole-millisecond clock: never a millisecond off.
            ASSERT_NEAR(tones[p - 1], 6000.0 / (60 + steps), 1.0) << "position " << p;
        }
        EXPECT_EQ(settings.speedCpm, 60);
        EXPECT_EQ(settings.dotUnit, 100);
    }
}

TEST_F(TextSenderTest, KeysDuringSending) {
    // Ten E of 400 ms; a key arriving at 1000 ms is seen before the fourth.
    const struct {
        std::vector<std::pair<std::int64_t, int>> keys;
        const char* shown;
        const char* report;
        int seconds;
    } cases[] = {
        // A pause of 30 s: the fourth and all the rest are keyed, the pause is not counted.
        {{{1000, ' '}, {31500, 'x'}},
         "EEEEEEEEEE",
         "10 characters in 4 seconds, this is speed 150 = 30 WPM",
         4},
        // Esc ends a pause: the paused character is keyed, then the sending stops.
        {{{1000, ' '}, {5000, keyEsc}},
         "EEEE",
         "4 characters in 1 seconds, this is speed 240 = 48 WPM",
         1},
        // Any other key stops after the character it came before.
        {{{1000, 'q'}}, "EEEE", "4 characters in 1 seconds, this is speed 240 = 48 WPM", 1},
    };
    for (const auto& c : cases) {
        startFresh();
        fillText({std::string(10, 'E')});
        for (auto [at, key] : c.keys) m.pressKey(key, at);
        answerPromptLater();
        std::string pauseShown, afterPause = "unseen";
        bool pauseBlinks = false, blankBlinks = false, textBlinks = true;
        m.onTimeAdvanced = [&](std::int64_t now) {
            if (c.keys.front().second != ' ') return;
            if (now == c.keys.back().first) {
                pauseShown = workText(22, 32);
                pauseBlinks = blinkOf(screen().at(32, 23).attribute);
            } else if (now > c.keys.back().first && afterPause == "unseen") {
                afterPause = workText(22, 32);
                blankBlinks = blinkOf(screen().at(32, 23).attribute);
                textBlinks = blinkOf(screen().at(6, 5).attribute);
            }
        };
        sendText();
        m.onTimeAdvanced = nullptr;
        EXPECT_EQ(workText(5, 6), c.shown);
        EXPECT_EQ(reportRow(), c.report);
        EXPECT_EQ(settings.practiceSeconds, c.seconds);
        if (c.keys.front().second == ' ') {
            EXPECT_EQ(pauseShown, "--- P A U S E ---");
            EXPECT_TRUE(pauseBlinks);
            // The message is blanked in its own blinking colour; only then the colour returns.
            EXPECT_EQ(afterPause, "");
            EXPECT_TRUE(blankBlinks);
            EXPECT_FALSE(textBlinks);
        }
    }
}

// A click stops a copy sheet as a key does, after the character it came before; in a contact
// the left button is the student's hand key and stops nothing.
TEST_F(TextSenderTest, AClickStopsACopySheetButNotAContact) {
    fillText({std::string(10, 'E')});
    m.clickAt(1000, 40, 12);
    answerPromptLater();
    sendText();
    EXPECT_EQ(workText(5, 6), "EEEE");
    EXPECT_EQ(reportRow(), "4 characters in 1 seconds, this is speed 240 = 48 WPM");

    startFresh();
    qsoSending = true;
    fillText({std::string(10, 'E')});
    m.clickAt(1000, 40, 12);
    sendText();
    EXPECT_EQ(sentChars, 10);
}

TEST_F(TextSenderTest, FunctionKeysChangeTheNextCharacter) {
    settings.speedStep = 25;  // a short text: 85 throughout, 60 restored at the end
    fillText({"EEEEEEEEEE"});
    // An E of 284 ms at 85: keys are seen before the character that follows them.
    m.pressExtended(scanF4, 200);   // before the second E
    m.pressExtended(scanF1, 600);   // before the fourth
    m.pressExtended(scanF5, 1000);  // at letter space 3: stays 3
    answerPromptLater();
    sendText();
    const std::vector<ToneSegment> segments = m.toneSegments();
    std::vector<int> hz;
    for (const ToneSegment& s : segments)
        if (audible(s)) hz.push_back(s.hz);
    EXPECT_EQ(hz[0], 800);
    EXPECT_EQ(hz[1], 810);
    EXPECT_NEAR(toneLengths()[2], 70.59, 1.0);  // 6000 / 85
    EXPECT_EQ(toneLengths()[3], 75);            // 6000 / 80
    EXPECT_EQ(settings.toneHz, 810);
    EXPECT_EQ(settings.letterSpace, 3);
    EXPECT_EQ(settings.speedCpm, 55);  // the saved speed moved with the key
    EXPECT_EQ(settings.dotUnit, 109);  // the stored unit at 55 cpm: 6000 / 55 = 109.09 ms
    EXPECT_NE(screenText(1).find("tone: 810"), std::string::npos);
}

TEST_F(TextSenderTest, SpeedKeyAtTheLimit) {
    // A short text is sent at speed + step throughout; the speed restored at the end is the
    // entry speed moved by the key's five, whatever bound the raised speed met.
    const struct {
        int speed, step, scanCode, restored, dotUnitMs;  // the unit stored for the restored speed
    } cases[] = {
        {300, 0, scanF2, 300, 20},  {10, 0, scanF1, 10, 600},  {290, 25, scanF2, 295, 20},
        {300, 25, scanF2, 300, 20}, {10, 25, scanF1, 10, 600},
    };
    for (const auto& c : cases) {
        startFresh();
        setSpeed(c.speed);
        settings.speedStep = static_cast<std::int16_t>(c.step);
        fillText({"EEEE"});
        m.pressExtended(c.scanCode, 0);
        answerPromptLater();
        sendText();
        EXPECT_EQ(settings.speedCpm, c.restored) << c.speed << "+" << c.step;
        EXPECT_EQ(settings.dotUnit, c.dotUnitMs) << c.speed << "+" << c.step;
    }
}

TEST_F(TextSenderTest, HiddenAndQsoVariants) {
    {
        hiddenText = true;
        fillText({std::string(10, 'E')});
        m.pressKey(' ', 1000);  // no pause: any key stops
        answerPromptLater("o");
        sendText();
        EXPECT_EQ(workText(5, 6), "");
        EXPECT_EQ(sentChars, 4);
        EXPECT_EQ(reportRow(), "4 characters in 1 seconds, this is speed 240 = 48 WPM");
        EXPECT_EQ(promptRow(), "Press any key!");
        EXPECT_FALSE(m.keysPending());
    }
    startFresh();
    {
        qsoSending = true;
        fillText({"EE"});
        sendText();  // no key in the script: nothing may wait for one
        EXPECT_EQ(toneLengths().size(), 2u);
        EXPECT_EQ(reportRow(), "");
        EXPECT_EQ(promptRow(), "");
        EXPECT_EQ(settings.practiceSeconds, 1);
        EXPECT_EQ(lastKey, 'y');
    }
}

TEST_F(TextSenderTest, EscOnEntryKeysNothing) {
    lastKey = keyEsc;
    fillText({"EEE"});
    answerPromptLater();
    sendText();
    EXPECT_EQ(toneLengths().size(), 5u);  // AR only
    EXPECT_EQ(reportRow(), "0 characters in 1 seconds, this is speed 0 = 0 WPM");
}

TEST_F(TextSenderTest, ElapsedTimeRules) {
    const struct {
        int hours, minutes, seconds, hundredths;
        std::int16_t practiceBefore, practiceAfter;
        const char* report;
    } cases[] = {
        {23, 59, 59, 50, 0, 1, "4 characters in 1 seconds"},        // across midnight: 1 second
        {10, 0, 0, 0, 32767, -32767, "4 characters in 2 seconds"},  // 16 bits wrap
    };
    for (const auto& c : cases) {
        startFresh();
        m.setTimeOfDay(c.hours, c.minutes, c.seconds, c.hundredths);
        settings.practiceSeconds = c.practiceBefore;
        fillText({"EEEE"});  // 2 s
        answerPromptLater();
        sendText();
        EXPECT_EQ(settings.practiceSeconds, c.practiceAfter);
        EXPECT_EQ(reportRow().substr(0, 25), c.report);
    }
}

TEST_F(TextSenderTest, LinesAndEmptyLines) {
    fillText({"", "AB", "", "", "CD"});
    answerPromptLater();
    sendText();
    EXPECT_EQ(workText(5, 6), "AB");
    EXPECT_EQ(workText(6, 6), "CD");
    EXPECT_EQ(workText(7, 6), "");
    EXPECT_EQ(sendRow, 7);
    EXPECT_EQ(sentChars, 4);
}

TEST_F(TextSenderTest, BadKeyingVariesEveryElement) {
    settings.badKeying = true;
    fillText({"HHHHTTTT"});
    answerPromptLater();
    sendText();
    const std::vector<std::int64_t> tones = toneLengths();
    std::vector<std::int64_t> dots(tones.begin(), tones.begin() + 16);
    std::vector<std::int64_t> dashes(tones.begin() + 16, tones.begin() + 20);
    for (std::int64_t d : dots) EXPECT_TRUE(d >= 76 && d <= 125) << d;
    for (std::int64_t d : dashes) EXPECT_TRUE(d >= 228 && d <= 375) << d;
    EXPECT_NE(std::count(dots.begin(), dots.end(), dots[0]), 16);
    EXPECT_EQ(settings.dotWeight, 100);
    EXPECT_EQ(settings.dashWeight, 100);
}

TEST_F(TextSenderTest, ClosingPromptOffersTheOtherOptions) {
    for (bool hidden : {false, true}) {
        startFresh();
        hiddenText = hidden;
        fillText({"EE"});
        m.typeKeys("o", afterSendingMs);
        m.typeKeys("x", 2 * afterSendingMs);  // leaves the options
        captureAt({2 * afterSendingMs});
        sendText();
        ASSERT_EQ(captured.size(), hidden ? 0u : 1u);
        if (!hidden) {
            EXPECT_NE(captured[0][16].find("\"P\"  PRINT  TEXT"), std::string::npos);
        }
        EXPECT_EQ(m.keysPending(), hidden) << "hidden " << hidden;
        EXPECT_EQ(lastKey, 'y');
    }
}
