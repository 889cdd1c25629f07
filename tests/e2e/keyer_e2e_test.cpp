#include <gtest/gtest.h>

#include <string>

#include "e2e/e2e_assertions.h"
#include "e2e/e2e_support.h"
#include "support/wav_analysis.h"

namespace {

// Keying with the left mouse button through the terminal's mouse reports, well inside the
// default windows (dot up to 11, dash 12..32 hundredths, letter end after 18, word after 33).
constexpr int dotMs = 60;
constexpr int dashMs = 200;
constexpr int elementGapMs = 60;
constexpr int letterPauseMs = 400;
constexpr int samplesPerMs = 48;
constexpr int keyColumn = 40;
constexpr int keyRow = 12;

const char* const parisMorse[] = {".--.", ".-", ".-.", "..", "..."};

std::string morseOf(char c) {
    const std::string letters = "PARIS";
    return parisMorse[letters.find(c)];
}

void keyWithMouse(Terminal& t, const std::string& pattern) {
    for (char element : pattern) {
        t.mousePress(keyColumn, keyRow);
        sleepMs(element == '-' ? dashMs : dotMs);
        t.mouseRelease(keyColumn, keyRow);
        sleepMs(elementGapMs);
    }
    sleepMs(letterPauseMs - elementGapMs);
}

// A fist of `unitMs` dots, dashes of three and gaps of one, three and seven units; with
// `bouncing`, the contact closes for an instant after every release and inside every pause
// (a press and its release in one mouse report: the key reads down for one sample).
void keyFist(Terminal& t, const std::string& text, int unitMs, bool bouncing) {
    constexpr int blipAfterMs = 15;
    auto pause = [&](int ms) {
        if (!bouncing) return sleepMs(ms);
        sleepMs(blipAfterMs);
        t.quickClick(keyColumn, keyRow);
        sleepMs(ms / 2 - blipAfterMs);
        t.quickClick(keyColumn, keyRow);
        sleepMs(ms - ms / 2);
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') continue;
        const std::string pattern = morseOf(text[i]);
        for (std::size_t e = 0; e < pattern.size(); ++e) {
            t.mousePress(keyColumn, keyRow);
            sleepMs(pattern[e] == '-' ? 3 * unitMs : unitMs);
            t.mouseRelease(keyColumn, keyRow);
            const bool wordEnds = i + 1 < text.size() && text[i + 1] == ' ';
            pause(e + 1 < pattern.size() ? unitMs : (wordEnds ? 7 : 3) * unitMs);
        }
    }
}

}  // namespace

TEST(KeyerEndToEnd, TheLeftButtonKeysParisAndAKeyEndsTheRun) {
    Terminal t;
    t.start();
    ASSERT_TRUE(reachKeyerMenu(t)) << t.screenText();
    EXPECT_TRUE(shows(t, " dot  : 0-11 ║ dash  : 12-32 ║ letter: 18 ║ word: 33"));
    t.key("B");
    ASSERT_TRUE(t.waitForGone("DECODE THE KEYER")) << t.screenText();

    for (const char* pattern : parisMorse) keyWithMouse(t, pattern);
    ASSERT_TRUE(shows(t, "PARIS", std::chrono::seconds(5)));
    EXPECT_EQ(t.screen()[1].substr(0, 5), "PARIS");

    t.key("x");
    ASSERT_TRUE(shows(t, "DECODE THE KEYER"));

    // The side tone followed the button: one 800 Hz mark for every press.
    WavAudio audio;
    ASSERT_TRUE(readWav(t.wavPath(), audio));
    const auto marks = findMarks(audio);
    std::string heard;
    for (const Mark& m : marks) {
        heard += m.length() < (dotMs + dashMs) / 2 * samplesPerMs ? '.' : '-';
        EXPECT_NEAR(m.frequencyHz, 800, 2.0);
    }
    std::string keyed;
    for (const char* pattern : parisMorse) keyed += pattern;
    EXPECT_EQ(heard, keyed);

    t.key("Escape");
    ASSERT_TRUE(shows(t, "4. Send with keyer"));
}

// A contact that bounces after every release and in every pause reads as the clean fist; a
// fist of 5 WPM reads right after its first letter, from the default windows, with the
// automatic speed setting on.
TEST(KeyerEndToEnd, ABouncingContactAndAFiveWpmFistReadRight) {
    Terminal t;
    t.start();
    ASSERT_TRUE(reachKeyerMenu(t)) << t.screenText();
    t.key("B");
    ASSERT_TRUE(t.waitForGone("DECODE THE KEYER")) << t.screenText();
    keyFist(t, "PARIS", 70, true);
    ASSERT_TRUE(shows(t, "PARIS", std::chrono::seconds(5)));
    const std::string row = t.screen()[1];
    EXPECT_EQ(row.substr(0, row.find_last_not_of(' ') + 1), "PARIS");
    t.key("x");
    ASSERT_TRUE(shows(t, "DECODE THE KEYER"));

    t.key("6");
    ASSERT_TRUE(shows(t, "Automatic speedsetting : on"));
    t.key("B");
    ASSERT_TRUE(t.waitForGone("DECODE THE KEYER")) << t.screenText();
    keyFist(t, "PARIS PARIS", 240, false);
    ASSERT_TRUE(shows(t, "ARIS PARIS", std::chrono::seconds(10)));
    t.key("x");
    ASSERT_TRUE(shows(t, "FIST REPORT"));  // 28 elements make one
    t.key("x");
    ASSERT_TRUE(shows(t, "DECODE THE KEYER"));
}
