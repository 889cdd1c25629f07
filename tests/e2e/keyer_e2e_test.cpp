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

void keyWithMouse(Terminal& t, const std::string& pattern) {
    for (char element : pattern) {
        t.mousePress(keyColumn, keyRow);
        sleepMs(element == '-' ? dashMs : dotMs);
        t.mouseRelease(keyColumn, keyRow);
        sleepMs(elementGapMs);
    }
    sleepMs(letterPauseMs - elementGapMs);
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
