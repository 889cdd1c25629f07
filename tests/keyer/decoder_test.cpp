#include "keyer/decoder.h"
#include "keyer/keyer_screen.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "base/exercise_settings.h"
#include "base/program_state.h"
#include "base/settings.h"
#include "keyer/receiver.h"
#include "keyer/serial_port.h"
#include "morse/keying.h"
#include "morse/morse_table.h"
#include "platform/models/pc_serial_registers.h"
#include "platform/ports.h"
#include "platform/text_console.h"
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
        exerciseSettings.fistReport = 0;  // these runs end at the keyer menu
        drawKeyerScreen();                // as the keyer menu leaves the screen for a run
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

    // The serial key's modem lines wake the decoder's wait, as on a machine that watches them:
    // a key at rest is then not sampled.
    void keyLinesWakeTheWait() {
        m.keyLineWakes = KeyLineWake::proven;
        m.nextKeyLineChange = [this](std::int64_t now) -> std::int64_t {
            for (const auto& [from, to] : bus.key.downPeriods) {
                if (from > now) return from;
                if (to > now) return to;
            }
            return -1;
        };
    }
    bool waitedLongerThan(int ms) const {
        return std::ranges::any_of(m.inputWaits, [ms](int w) { return w > ms; });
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

// A key at rest is not sampled: the wait for it ends at the key's next edge or when the pause
// ends a character or a word, to the millisecond, so everything reads as when sampled.
TEST_F(KeyerTest, AKeyAtRestIsWaitedForAndThePausesStillEndOnTheirMillisecond) {
    keyLinesWakeTheWait();
    struct Case {
        std::string_view pattern;
        std::int64_t endAfterReleaseMs;
        const char* received;
    };
    const Case cases[] = {{".", 189, ""},   {".", 190, "E"},   {".", 529, "E"},
                          {".", 530, "E "}, {"-.-", 190, "K"}, {".-.-.", 530, "< "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        SCOPED_TRACE(c.endAfterReleaseMs);
        receivedText.clear();
        m.inputWaits.clear();
        for (char element : c.pattern) press(element == '-' ? dashMs : dotMs);
        decodeUntil(lastRelease + c.endAfterReleaseMs);
        EXPECT_EQ(receivedText.str(), c.received);
        EXPECT_TRUE(waitedLongerThan(static_cast<int>(elementGapMs) - 10));
        nextCase();
    }
    // A key that cannot wake the wait is sampled every millisecond; one on a line that has not
    // yet shown that its changes wake the wait is waited for in short steps.
    for (const KeyLineWake wake : {KeyLineWake::none, KeyLineWake::unproven}) {
        SCOPED_TRACE(static_cast<int>(wake));
        m.keyLineWakes = wake;
        m.inputWaits.clear();
        receivedText.clear();
        press(dotMs);
        decodeUntil(lastRelease + characterShownMs);
        EXPECT_EQ(receivedText.str(), "E");
        if (wake == KeyLineWake::none) {
            EXPECT_TRUE(m.inputWaits.empty());
        } else {
            ASSERT_FALSE(m.inputWaits.empty());
            EXPECT_LE(std::ranges::max(m.inputWaits), 5);
        }
        nextCase();
    }
    m.keyLineWakes = KeyLineWake::none;

    // The printer port has no wake-up: sampled while it answers; without a device only the
    // mouse keys, and the mouse wakes the wait.
    settings.keyerPort = lpt1KeyerPort;
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers);
        m.keyPortProblems.clear();
        if (!answers) m.keyPortProblems[lpt1KeyerPort] = "/dev/parport0: no such device";
        m.inputWaits.clear();
        decodeUntil(t + characterShownMs);
        EXPECT_EQ(m.inputWaits.empty(), answers);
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
        bus.present[1] = c.com1Present;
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

// The printer-port key is the acknowledge line, status bit 6, read low while the key is down:
// whatever the other status lines show, and only that line.
TEST_F(KeyerTest, ThePrinterPortKeyIsTheAcknowledgeLineLow) {
    struct Case {
        const char* name;
        int keyerPort;
        std::uint8_t statusAtRest;
        std::uint8_t linesTheKeyPulls;
        const char* received;
    };
    const Case cases[] = {
        {"LPT1, a printer that is ready", 5, 0xDF, 0x40, "E"},
        {"LPT1, every other line low", 5, 0x40, 0x40, "E"},
        {"LPT1, every line high", 5, 0xFF, 0x40, "E"},
        {"LPT2, every other line low", 6, 0x40, 0x40, "E"},
        {"LPT1, every other line pulled, acknowledge high", 5, 0xFF, 0xBF, ""},
        {"LPT2, busy pulled, acknowledge high", 6, 0xDF, 0x80, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        receivedText.clear();
        settings.keyerPort = static_cast<std::int16_t>(c.keyerPort);
        bus.key.keyerPort = c.keyerPort;
        bus.printerStatusIdle = c.statusAtRest;
        bus.printerLinesKeyPulls = c.linesTheKeyPulls;
        press(dotMs);
        decodeUntil(lastRelease + characterShownMs + 10);
        EXPECT_EQ(receivedText.str(), c.received);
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

TEST_F(KeyerTest, AKeyPortWithoutADeviceIsToldOnTheBottomRowAndTheMouseStillKeys) {
    const std::string why = "permission denied: is your user in group dialout?";
    struct Case {
        int keyerPort;
        std::string problem;
        std::string bottomRow;
    };
    const Case cases[] = {
        {1, "/dev/ttyS0: " + why, "VERSION 3.60E /dev/ttyS0: " + why},
        {1, "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0: " + why,
         "VERSION 3.60E /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0: p"},
        {1, "/dev/ttyUSB\xc3\xa4: no such device", "VERSION 3.60E /dev/ttyUSB??: no such device"},
        {lpt1KeyerPort, "/dev/parport0: no such device",
         "VERSION 3.60E /dev/parport0: no such device"},
    };
    bus.present[1] = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        settings.keyerPort = static_cast<std::int16_t>(c.keyerPort);
        drawKeyerScreen();
        receivedText.clear();
        m.keyPortProblems = {{c.keyerPort, c.problem}};
        m.mouseAt(t, mouseLeftButton, 10, 10);
        m.mouseAt(t + dotMs, 0, 10, 10);
        std::string bottomRowDuringTheRun;
        m.onTimeAdvanced = [&](std::int64_t now) {
            if (now == t) bottomRowDuringTheRun = trimRight(screenRow(25));
        };
        decodeUntil(t + dotMs + characterShownMs + 10);
        m.onTimeAdvanced = nullptr;
        EXPECT_EQ(bottomRowDuringTheRun, c.bottomRow);
        EXPECT_EQ(receivedText.str(), "E");
        nextCase();
    }
    // A COM port that opens shows nothing more than the version, whatever was wrong before.
    settings.keyerPort = 1;
    m.keyPortProblems = {{1, "/dev/ttyS0: " + why}};
    bus.present[1] = true;
    drawKeyerScreen();
    press(dotMs);
    decodeUntil(lastRelease + characterShownMs + 10);
    EXPECT_EQ(trimRight(screenRow(25)), "VERSION 3.60E");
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

// Dot from .. till, dash from .. till, letter, word (hundredths).
using Windows = std::array<int, 6>;

Windows currentWindows() {
    const Settings& s = settings;
    return Windows{s.keyerDotMin,  s.keyerDotMax,    s.keyerDashMin,
                   s.keyerDashMax, s.keyerLetterGap, s.keyerWordGap};
}

Windows windowsOf(const KeyerWindows& w) {
    return Windows{w.dotMin, w.dotMax, w.dashMin, w.dashMax, w.letterGap, w.wordGap};
}

constexpr Windows defaultWindows{0, 11, 12, 32, 18, 33};

// The windows move from the third element on, and the status line shows them as they move.
TEST_F(KeyerTest, AutomaticSpeedAdaptsFromTheThirdElementAndTheStatusLineFollows) {
    for (int elements : {2, 3, 6}) {
        SCOPED_TRACE(elements);
        applyStartDefaults();
        settings.keyerPort = 1;
        settings.keyerAutoSpeed = true;
        drawKeyerScreen();
        // T I at 25 WPM: dots of 48 ms, dashes of 144.
        const int lengths[] = {144, 48, 48, 144, 48, 48};
        for (int i = 0; i < elements; ++i) press(lengths[i], 48);
        decodeUntil(lastRelease + 20);
        if (elements < 3) {
            EXPECT_EQ(currentWindows(), defaultWindows);
        } else {
            EXPECT_LT(settings.keyerDotMax, 11);
            EXPECT_LT(settings.keyerLetterGap, 18);
        }
        const std::string status = screenText(1);
        for (const std::string& shown : {"dot  : 0-" + std::to_string(settings.keyerDotMax),
                                         "letter: " + std::to_string(settings.keyerLetterGap),
                                         "word: " + std::to_string(settings.keyerWordGap)})
            EXPECT_NE(status.find(shown + " "), std::string::npos) << status;
        nextCase();
    }
}

// The windows after the first elements of a fist: the dot and the dash come from the two
// clusters of key-down periods, so that neither a heavy dash, nor one held dot, nor a key
// held for seconds moves the dot window; the gap inside a character comes from the key-up
// periods, so that a fist whose dots are clipped short still ends its characters where its
// gaps say; the pauses after characters place the word space after the student's letter
// space.
TEST_F(KeyerTest, TheWindowsAfterTheFirstElementsOfAFist) {
    struct Fist {
        const char* what;
        std::vector<int> marks;        // ms
        std::vector<int> gaps;         // ms, the gap before each mark after the first
        std::vector<int> pauses = {};  // ms, gaps after a character, recorded first
    };
    // P A R of PARIS at 12 WPM: a dot of 100 ms, gaps of 100 inside and 300 between letters.
    const std::vector<int> par = {100, 300, 300, 100, 100, 300, 100, 300, 100};
    const std::vector<int> parGaps = {100, 100, 100, 300, 100, 300, 100, 100};
    std::vector<int> heavy = par, heldDot = par, heldKey = par, clipped = par;
    std::replace(heavy.begin(), heavy.end(), 300, 380);
    heldDot[3] = 180;
    heldKey[1] = 4000;
    std::replace(clipped.begin(), clipped.end(), 100, 60);
    auto windowsAfter = [](const Fist& f) {
        ElementStats stats;
        KeyerWindows windows{0, 11, 12, 32, 18, 33};
        for (int pause : f.pauses) recordGap(stats, pause, true);
        for (std::size_t i = 0; i < f.marks.size(); ++i) {
            if (i > 0) recordGap(stats, f.gaps[i - 1], f.gaps[i - 1] > 200);
            recordMark(stats, f.marks[i]);
            adaptKeyerTiming(stats, windows);
        }
        return windows;
    };
    const KeyerWindows textbook = windowsAfter({"textbook", par, parGaps});
    EXPECT_EQ(windowsOf(textbook), (Windows{0, 15, 16, 60, 16, 28}));
    for (const Fist& f : {Fist{"dashes of 3.8 dots", heavy, parGaps},
                          Fist{"one dot held for 1.8 dots", heldDot, parGaps},
                          Fist{"the key held for 4 seconds once", heldKey, parGaps}}) {
        SCOPED_TRACE(f.what);
        const KeyerWindows w = windowsAfter(f);
        EXPECT_NEAR(w.dotMax, textbook.dotMax, 1);
        EXPECT_EQ(w.letterGap, textbook.letterGap);
    }
    const KeyerWindows clippedDots = windowsAfter({"dots clipped to 60 ms", clipped, parGaps});
    EXPECT_LT(clippedDots.dotMax, textbook.dotMax);
    EXPECT_EQ(clippedDots.letterGap, textbook.letterGap);
    const KeyerWindows wide =
        windowsAfter({"letter spaces of 6 dots", par, parGaps, {600, 600, 600, 600}});
    EXPECT_GT(wide.wordGap, textbook.wordGap);
}

// Keying at one speed from the default windows: after the first two words, which the
// adaptation needs to lock in, every character and word space reads right, also from a
// student whose spaces are twice as long; with the setting off the windows stay as they are.
TEST_F(KeyerTest, EvenKeyingReadsRightOnceAdapted) {
    struct Case {
        int wpm;
        bool autoSpeed;
        int spacing;  // letter and word spaces are this many times 3 and 7 units
    };
    const std::string text = "CQ CQ DE DL1ABC = UR RST 599 5NN = NAME HANS QTH BERLIN = HW? <";
    const std::string afterLockIn = text.substr(std::string("CQ CQ ").size());
    for (const Case c :
         {Case{12, true, 1}, Case{25, true, 1}, Case{18, true, 2}, Case{25, false, 1}}) {
        SCOPED_TRACE(c.wpm);
        applyStartDefaults();
        settings.keyerPort = 1;
        settings.keyerAutoSpeed = c.autoSpeed;
        receivedText.clear();
        const std::int64_t unitMs = 1200 / c.wpm;
        for (char ch : text) {
            if (ch == ' ') {
                t += 4 * unitMs * c.spacing;  // seven units after the last release in all
                continue;
            }
            for (char element : lookupCode(ch)) press(element == '-' ? 3 * unitMs : unitMs, unitMs);
            t = lastRelease + 3 * unitMs * c.spacing;
        }
        decodeUntil(lastRelease + 2000);
        const std::string read = receivedText.str();
        if (c.autoSpeed) {
            ASSERT_GE(read.size(), afterLockIn.size());
            EXPECT_EQ(read.substr(read.size() - afterLockIn.size() - 1), afterLockIn + " ");
        } else {
            EXPECT_EQ(currentWindows(), defaultWindows);
        }
        nextCase();
    }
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

// With the key at rest waited for, the partner still answers on the millisecond it did.
TEST_F(KeyerTest, ThePartnerAnswersOnTimeWhileTheKeyAtRestIsWaitedFor) {
    settings.keyerQsoMode = true;
    std::int64_t answerWhenSampled = -1;
    for (bool waking : {false, true}) {
        SCOPED_TRACE(waking);
        m.keyLineWakes = KeyLineWake::none;
        if (waking) keyLinesWakeTheWait();
        receivedText.clear();
        m.clearTones();
        keyText("EE");
        decodeUntil(lastRelease + 60000);
        std::int64_t answer = -1;
        for (const ToneSegment& s : m.toneSegments())
            if (s.hz == settings.toneHz && s.startMs > lastRelease) {
                answer = s.startMs - lastRelease;
                break;
            }
        EXPECT_GE(answer, characterShownMs + 5010);
        if (waking) {
            EXPECT_EQ(answer, answerWhenSampled);
            EXPECT_TRUE(waitedLongerThan(500));
        } else {
            answerWhenSampled = answer;
        }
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
    settings.keyerLetterGap = 8;
    settings.keyerAutoSpeed = true;
    writeAt(1, 1, "kept");
    refreshKeyerStatus();
    // Nothing of the longer line drawn before stays behind.
    EXPECT_EQ(screenText(1),
              " dot  : 0-9  ║ dash  : 5 -32 ║ letter: 8 ║ word: 33 ║ Port: 5 ║ Autom:on");
    EXPECT_EQ(workText(1), "kept");
    EXPECT_EQ(screenText(25), "VERSION 3.60E");
}

}  // namespace
