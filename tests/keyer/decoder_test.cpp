#include "keyer/decoder.h"
#include "keyer/keyer_screen.h"

#include <algorithm>
#include <string>

#include "keyer/serial_port.h"
#include "morse/keying.h"
#include "morse/morse_table.h"
#include "platform/text_console.h"
#include "shell/program_state.h"
#include "shell/settings.h"
#include "support/emulated_uart.h"
#include "support/program_fixture.h"

namespace {

constexpr std::int64_t dotMs = handDotMs;
constexpr std::int64_t dashMs = handDashMs;
constexpr std::int64_t elementGapMs = handElementGapMs;
constexpr std::int64_t letterPauseMs = handLetterPauseMs;
constexpr std::int64_t wordPauseMs = handWordPauseMs;
// After a release: the character is shown 190 ms later, its word space 340 ms after that.
constexpr std::int64_t characterShownMs = 190;

class KeyerTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        settings.keyerPort = 1;
        bus.key.keyerPort = 1;
        m.timeLimitMs = 10 * 60 * 1000;
        drawKeyerScreen();  // as the keyer menu leaves the screen for a run
    }

    // A key-down period from the current keying time; the next one starts gapMs after it.
    void press(std::int64_t lengthMs, std::int64_t gapMs = elementGapMs) {
        bus.key.press(t, lengthMs);
        lastRelease = t + lengthMs;
        t = lastRelease + gapMs;
    }
    void keyPattern(std::string_view pattern) {
        for (char element : pattern) press(element == '-' ? dashMs : dotMs);
        t = lastRelease + letterPauseMs;
    }
    void keyText(std::string_view text) {
        const KeyedText keyed = bus.key.keyText(text, t);
        lastRelease = keyed.lastReleaseMs;
        t = keyed.nextMs;
    }
    // Runs the decoder until a key arrives at the given time.
    void decodeUntil(std::int64_t endMs) {
        m.typeKeys("x", endMs);
        runKeyerDecoding();
    }
    void decodeToTheEnd() { decodeUntil(t + wordPauseMs); }
    // The next case of a table keys from a whole second on, so times stay whole hundredths.
    void nextCase() { t = (m.nowMs() / 1000 + 2) * 1000; }

    int tonesOf(int hz, std::int64_t lengthMs) const {
        const auto segments = m.toneSegments();
        return static_cast<int>(std::count_if(
            segments.begin(), segments.end(),
            [&](const ToneSegment& s) { return s.hz == hz && s.lengthMs == lengthMs; }));
    }

    EmulatedPortBus bus{m};
    std::int64_t t = 1000;
    std::int64_t lastRelease = 0;
};

TEST_F(KeyerTest, KeyDownPeriodsAreClassifiedByTheWindows) {
    struct Case {
        std::int64_t pressMs;
        const char* decoded;  // a single element: '.' is E, '-' is T, '*' stays '*'
    };
    const Case cases[] = {{5, "E"}, {110, "E"}, {120, "T"}, {320, "T"}, {330, "*"}, {1000, "*"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pressMs);
        receivedText.clear();
        press(c.pressMs);
        decodeUntil(lastRelease + characterShownMs + 10);
        EXPECT_EQ(receivedText.str(), c.decoded);
        EXPECT_EQ(workText(1), c.decoded);
        nextCase();
    }
}

TEST_F(KeyerTest, APeriodAcrossMidnightIsIgnored) {
    m.setTimeOfDay(23, 59, 59, 90);
    t = m.nowMs() + 50;
    press(100);
    decodeToTheEnd();
    EXPECT_EQ(receivedText.str(), "");
    EXPECT_EQ(tonesOf(settings.toneHz, 100), 1);
}

TEST_F(KeyerTest, SideToneFollowsTheKeyAndFallsSilentBetweenElements) {
    keyPattern("-.");
    decodeToTheEnd();
    const auto segments = m.toneSegments();
    std::vector<std::pair<int, std::int64_t>> heard;
    for (const ToneSegment& s : segments) heard.emplace_back(s.hz, s.lengthMs);
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[0], std::make_pair(800, dashMs));
    EXPECT_EQ(heard[1], std::make_pair(silentToneHz, elementGapMs));
    EXPECT_EQ(heard[2], std::make_pair(800, dotMs));
    EXPECT_EQ(heard[3].first, silentToneHz);
    EXPECT_EQ(m.currentTone(), 0);  // off once the run has ended
    EXPECT_EQ(receivedText.str(), "N ");
}

TEST_F(KeyerTest, TheCharacterEndsAfter19HundredthsAndTheWordSpaceCountsFromThere) {
    struct Case {
        std::int64_t endAfterReleaseMs;
        const char* received;
    };
    // Letter window 18, word window 33 hundredths.
    const Case cases[] = {{189, ""}, {190, "E"}, {529, "E"}, {530, "E "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endAfterReleaseMs);
        receivedText.clear();
        press(dotMs);
        decodeUntil(lastRelease + c.endAfterReleaseMs);
        EXPECT_EQ(receivedText.str(), c.received);
        nextCase();
    }
}

TEST_F(KeyerTest, KeySources) {
    struct Case {
        const char* name;
        int keyerPort;
        int wiredTo;  // where the scripted key is connected
        bool com1Present;
        bool mouseKey;
        const char* received;
    };
    const Case cases[] = {
        {"COM1", 1, 1, true, false, "E"},
        {"LPT1", 5, 5, true, false, "E"},
        {"LPT2", 6, 6, true, false, "E"},
        {"damaged port setting reads COM2", 0, 2, true, false, "E"},
        {"key on another port", 5, 1, true, false, ""},
        {"COM1 without a UART reads up", 1, 1, false, false, ""},
        {"left mouse button", 1, 3, false, true, "E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        receivedText.clear();
        settings.keyerPort = static_cast<std::int16_t>(c.keyerPort);
        bus.key.keyerPort = c.wiredTo;
        bus.com[1].present = c.com1Present;
        if (c.mouseKey) {
            m.mouseAt(t, mouseLeftButton, 10, 10);
            m.mouseAt(t + dotMs, 0, 10, 10);
            t += dotMs + elementGapMs;
            lastRelease = t - elementGapMs;
        } else {
            press(dotMs);
        }
        decodeUntil(lastRelease + characterShownMs + 10);
        EXPECT_EQ(receivedText.str(), c.received);
        EXPECT_FALSE(serialPort.portOpen);
        nextCase();
    }
}

TEST_F(KeyerTest, TheComPortIsOpenDuringTheRunOnly) {
    bus.com[1].mcr = 0x00;
    bus.key.press(t, dotMs);
    m.typeKeys("x", t + 500);
    bool openWhileKeyDown = false;
    std::uint8_t mcrWhileKeyDown = 0;
    m.onTimeAdvanced = [&](std::int64_t now) {
        if (now == t + 10) {
            openWhileKeyDown = serialPort.portOpen;
            mcrWhileKeyDown = bus.com[1].mcr;
        }
    };
    runKeyerDecoding();
    EXPECT_TRUE(openWhileKeyDown);
    EXPECT_EQ(mcrWhileKeyDown, 0x0B);
    EXPECT_FALSE(serialPort.portOpen);
    EXPECT_EQ(bus.com[1].mcr, 0x00);
    EXPECT_FALSE(m.keysPending());  // the key that ended the run was read
}

TEST_F(KeyerTest, TheMiddleButtonEndsTheRun) {
    m.mouseAt(2000, mouseMiddleButton, 1, 1);
    runKeyerDecoding();
    EXPECT_TRUE(keyerStop);
    EXPECT_EQ(m.nowMs(), 2000);
}

// The key's tone is the side tone, which a sound card sounds ahead of the timeline; the timing
// signal and the partner's reply are sent on the timeline, exact to the sample.
TEST_F(KeyerTest, OnlyTheKeysOwnToneIsTheSideTone) {
    settings.keyerQsoMode = true;
    keyText("EE");
    keyPattern("-.-.-");
    decodeUntil(lastRelease + 60000);
    int keyTones = 0;
    for (const ToneEvent& e : m.sideTones()) {
        EXPECT_TRUE(e.hz == settings.toneHz || e.hz == silentToneHz) << e.hz;
        keyTones += e.hz == settings.toneHz;
    }
    EXPECT_EQ(keyTones, 2 + 5);
    EXPECT_EQ(tonesOf(3200, 40), 2);
    int audible = 0;
    for (const ToneSegment& s : m.toneSegments()) audible += s.hz == settings.toneHz;
    EXPECT_GT(audible, keyTones) << "the partner answered";
}

TEST_F(KeyerTest, KaClearsTheWindowAndShowsTheStartSign) {
    keyText("EE");
    keyPattern("-.-.-");
    decodeToTheEnd();
    EXPECT_EQ(workText(1), ">");
    EXPECT_EQ(tonesOf(3200, 40), 2);
    EXPECT_EQ(tonesOf(silentToneHz, 40), 1);
}

TEST_F(KeyerTest, KaFiveCharactersAndArTenSecondsLaterReportTheSpeed) {
    const std::int16_t practiceBefore = settings.practiceSeconds;
    keyText(">");  // shown at 2.09 s
    keyText("PARIS");
    t = 11130;
    keyText("<");  // shown at 12.1 s
    decodeToTheEnd();

    EXPECT_EQ(workText(1), ">PARIS <");
    EXPECT_EQ(workText(2), "");
    EXPECT_EQ(workText(3), "Your time: in 9 sec. 5 char's, this is speed 33");
    EXPECT_EQ(workText(4), "But you have make 0 mistakes !!!");
    EXPECT_EQ(settings.practiceSeconds, practiceBefore + 9);
    EXPECT_EQ(tonesOf(3200, 40), 4);
}

TEST_F(KeyerTest, SkStopsTheTimingAndCountsMistakesAndAShortTimingIsOneSecond) {
    keyText(">");               // shown at 2.09 s
    press(400, letterPauseMs);  // too long for a dash
    keyPattern("...-.-");       // shown at 3.99 s
    decodeToTheEnd();

    EXPECT_EQ(workText(1), ">*+");
    EXPECT_EQ(workText(3), "Your time: in 1 sec. 1 char's, this is speed 60");
    EXPECT_EQ(workText(4), "But you have make 1 mistakes !!!");
}

TEST_F(KeyerTest, KaDuringATimingIsShownButRestartsNothing) {
    keyText(">");
    keyText("E");
    keyText(">");
    t = 5000;
    keyText("<");
    decodeToTheEnd();
    EXPECT_EQ(workText(1), ">E> <");  // a word space before AR
    EXPECT_EQ(workText(3).substr(0, 23), "Your time: in 2 sec. 2 ");
    EXPECT_EQ(tonesOf(3200, 40), 4);  // the start and the stop signal only
}

TEST_F(KeyerTest, ARunEndingDuringATimingAddsTheWholeTime) {
    const std::int16_t practiceBefore = settings.practiceSeconds;
    keyText(">");  // timing starts at 2 s
    decodeUntil(7500);
    EXPECT_EQ(settings.practiceSeconds, practiceBefore + 5);
}

TEST_F(KeyerTest, ReceivedTextIsEmptiedWhenACharacterMakesItLongerThan160) {
    struct Case {
        std::size_t before;
        std::string after;
    };
    const Case cases[] = {{159, std::string(159, 'X') + "E"}, {160, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        receivedText = std::string(c.before, 'X');
        press(dotMs);
        decodeUntil(lastRelease + characterShownMs + 10);
        EXPECT_EQ(receivedText.str(), c.after);
        nextCase();
    }
}

TEST_F(KeyerTest, DoubleScreenShowsPatternsBesideTheTextAndCutsALongOne) {
    settings.keyerDoubleScreen = true;
    keyText("0000000HT");  // the code field then continues at column 50
    for (int i = 0; i < 12; ++i) press(dotMs);
    t = lastRelease + letterPauseMs;
    keyText("E");
    decodeUntil(lastRelease + characterShownMs + 10);

    std::string codes;
    for (int i = 0; i < 7; ++i) codes += " -----";
    EXPECT_EQ(workText(1), codes + " ...." + " -" + " ........*" + " " + "0000000HT*");
    EXPECT_EQ(workText(2), " ." + std::string(58, ' ') + "E");
}

TEST_F(KeyerTest, TheWindowIsClearedWhenTheTextPassesItsLastRow) {
    struct Case {
        bool doubleScreen;
        int charactersToFill;  // single: rows 1..21 of 78; double: rows 1..22 of 18 (61..78)
        const char* firstRow;
    };
    const Case cases[] = {
        {false, 78 * 21, "T"},
        {true, 18 * 22, " -                                                          T"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doubleScreen);
        settings.keyerDoubleScreen = c.doubleScreen;
        m.timeLimitMs = m.nowMs() + 30 * 60 * 1000;
        for (int i = 0; i < c.charactersToFill; ++i) press(30, 200);
        keyPattern("-");
        decodeUntil(lastRelease + characterShownMs + 10);
        EXPECT_EQ(workText(1), c.firstRow);
        EXPECT_EQ(workText(2), "");
        nextCase();
    }
}

TEST_F(KeyerTest, AutomaticSpeedAdaptsAfterEveryNinthElement) {
    settings.keyerAutoSpeed = true;
    drawKeyerScreen();
    struct Windows {
        int dotMin, dotMax, dashMin, dashMax, letter, word;
        bool operator==(const Windows&) const = default;
    };
    auto current = [] {
        const Settings& s = settings;
        return Windows{s.keyerDotMin,  s.keyerDotMax,    s.keyerDashMin,
                       s.keyerDashMax, s.keyerLetterGap, s.keyerWordGap};
    };
    struct Case {
        int elements;
        Windows expected;
    };
    // Nine dots of 11 hundredths, then nine of 4.
    const Case cases[] = {
        {8, {0, 11, 12, 32, 18, 33}},
        {9, {0, 17, 18, 43, 36, 59}},
        {17, {0, 17, 18, 43, 36, 59}},
        {18, {0, 8, 9, 24, 10, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elements);
        applyStartDefaults();
        settings.keyerPort = 1;
        settings.keyerAutoSpeed = true;
        for (int i = 0; i < c.elements; ++i) press(i < 9 ? 110 : 40, 80);
        decodeUntil(lastRelease + 20);
        EXPECT_TRUE(current() == c.expected);
        nextCase();
    }
    EXPECT_EQ(screenText(1),
              " dot  : 0-8  ║ dash  : 9 -24 ║ letter: 10 ║ word: 16 ║ Port: 1 ║ Autom:on");
}

TEST_F(KeyerTest, TheSpeedAdaptationTable) {
    struct Case {
        ElementStats stats;
        int dotMax, dashMin, dashMax, letter, word;
    };
    const Case cases[] = {
        {{99, 9, 0, 0, 0, 0}, 17, 18, 43, 36, 59},    // nine dots of 11 weigh 7: U 14
        {{18, 3, 108, 6, 0, 0}, 11, 12, 32, 16, 30},  // U 8: the middle rule
        {{36, 9, 0, 0, 0, 0}, 8, 9, 24, 10, 16},      // U 5: the fast rule
        {{30, 3, 0, 0, 130, 6}, 14, 15, 40, 29, 46},  // invalid elements weigh 2: U 11
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dotMax);
        ElementStats stats = c.stats;
        ASSERT_TRUE(adaptKeyerTiming(stats));
        EXPECT_EQ(settings.keyerDotMin, 0);
        EXPECT_EQ(settings.keyerDotMax, c.dotMax);
        EXPECT_EQ(settings.keyerDashMin, c.dashMin);
        EXPECT_EQ(settings.keyerDashMax, c.dashMax);
        EXPECT_EQ(settings.keyerLetterGap, c.letter);
        EXPECT_EQ(settings.keyerWordGap, c.word);
        EXPECT_EQ(stats.dotCount + stats.dashCount + stats.invalidCount + stats.dotSum, 0);
    }
    ElementStats eight{88, 8, 0, 0, 0, 0};
    EXPECT_FALSE(adaptKeyerTiming(eight));
    EXPECT_EQ(eight.dotCount, 8);
}

TEST_F(KeyerTest, ThePartnerAnswersAfterFiveSecondsOfSilenceWhenMoreThanTwoCharactersCame) {
    settings.keyerQsoMode = true;
    struct Case {
        const char* keyed;
        bool answered;
    };
    // "E" and its word space are two characters; "EE " is three.
    for (const Case c : {Case{"E", false}, Case{"EE", true}}) {
        SCOPED_TRACE(c.keyed);
        receivedText.clear();
        m.clearTones();
        keyText(c.keyed);
        decodeUntil(lastRelease + 60000);
        int audible = 0;
        std::int64_t firstAnswerMs = -1;
        for (const ToneSegment& s : m.toneSegments()) {
            if (s.hz != settings.toneHz) continue;
            ++audible;
            if (firstAnswerMs < 0 && s.startMs > lastRelease) firstAnswerMs = s.startMs;
        }
        // Five seconds counted from the end of the last character, not from its word space.
        if (c.answered) {
            EXPECT_GE(firstAnswerMs, lastRelease + characterShownMs + 5010);
        }
        const int keyedElements = static_cast<int>(std::string_view(c.keyed).size());
        EXPECT_EQ(audible > keyedElements, c.answered);
        EXPECT_EQ(receivedText.empty(), c.answered);
        nextCase();
    }
}

TEST_F(KeyerTest, KeyerStatusLines) {
    settings.keyerPort = 5;
    drawKeyerScreen();
    EXPECT_EQ(screenText(1),
              " dot  : 0-11 ║ dash  : 12-32 ║ letter: 18 ║ word: 33 ║ Port: 5 ║ Autom:off");
    EXPECT_EQ(screenText(25), "VERSION 3.60E");
    settings.keyerDotMax = 9;
    settings.keyerDashMin = 5;
    settings.keyerAutoSpeed = true;
    writeAt(1, 1, "kept");
    refreshKeyerStatus();
    EXPECT_EQ(screenText(1),
              " dot  : 0-9  ║ dash  : 5 -32 ║ letter: 18 ║ word: 33 ║ Port: 5 ║ Autom:onf");
    EXPECT_EQ(workText(1), "kept");
    EXPECT_EQ(screenText(25), "VERSION 3.60E");
}

}  // namespace
