#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <regex>
#include <string>

#include "e2e/e2e_assertions.h"
#include "e2e/e2e_support.h"
#include "support/wav_analysis.h"

namespace {

constexpr int samplesPerMs = 48;
const char* const parisMorse = ".--. .- .-. .. ...";
// P has 4 marks, A 2, R 3, I 2 and S 3, together 14. This must agree with parisMorse, as the index
// of the last mark is worked out from it.
constexpr int marksPerParis = 14;
constexpr int parisWords = 12;
// Twelve PARIS from the first element to the last: 12 x 43 units of characters and letter
// gaps and 11 word gaps of 7 units; at 60 characters per minute a unit is 100 ms.
constexpr double parisKeyedMs = (parisWords * 43 + (parisWords - 1) * 7) * 100.0;

// Joins the words with " / ", the word gap in the notation of marksToMorse: twelve words and
// eleven separators, with none at either end.
std::string expectedParisRun() {
    std::string morse = parisMorse;
    for (int i = 1; i < parisWords; ++i) morse += std::string(" / ") + parisMorse;
    return morse;
}

}  // namespace

TEST(ParisTest, SetupItemNineKeysTwelveParisInOneMinute) {
    Terminal t;
    t.start();
    ASSERT_TRUE(reachMainMenu(t)) << t.screenText();
    t.key("S");
    ASSERT_TRUE(shows(t, "9. CPU speed test with PARIS"));
    t.key("9");
    ASSERT_TRUE(shows(t, "Are you ready ???"));
    ASSERT_TRUE(shows(t, " speed: 60+ 0 ║ tone: 800 ║ space: 3 "));
    ASSERT_TRUE(shows(t, "Press any key or press", std::chrono::seconds(120)));

    // The report shows the figures the program formed from its own clock.
    const std::string screen = t.screenText();
    std::smatch report;
    ASSERT_TRUE(std::regex_search(
        screen, report,
        std::regex("(\\d+) characters in (\\d+) seconds, this is speed (\\d+) = (\\d+) WPM")))
        << screen;
    std::cout << report[0] << "\n";
    const int characters = std::stoi(report[1]);
    const int seconds = std::stoi(report[2]);
    EXPECT_EQ(characters, 60);  // the spaces are not keyed
    EXPECT_GE(seconds, 59);
    EXPECT_LE(seconds, 61);
    const double cpm = 60.0 * characters / seconds;
    EXPECT_EQ(std::stoi(report[3]), std::lround(cpm));
    EXPECT_EQ(std::stoi(report[4]), std::lround(cpm / 5));
    EXPECT_NE(
        screen.find("PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS"),
        std::string::npos);

    t.key("Enter");
    ASSERT_TRUE(shows(t, "What do you want change:"));
    ASSERT_TRUE(shows(t, "1. speed (60 character's/min)"));
    t.key("Escape");
    ASSERT_TRUE(shows(t, "eXit   (exit programm)"));
    t.key("X");
    EXPECT_EQ(t.waitForExit(), 0);

    WavAudio audio;
    ASSERT_TRUE(readWav(t.wavPath(), audio));
    const auto marks = findMarks(audio);
    const std::string morse = marksToMorse(marks);
    // V V V and KA come first (17 marks), then the twelve words.
    constexpr std::size_t callUpMarks = 3 * 4 + 5;
    ASSERT_EQ(morse.substr(0, 24), "...- ...- ...- -.-.- .--");
    EXPECT_NE(morse.find(expectedParisRun()), std::string::npos) << morse;
    const std::size_t last = callUpMarks + parisWords * marksPerParis - 1;
    ASSERT_GT(marks.size(), last);
    const double keyedMs = (marks[last].end - marks[callUpMarks].start) / samplesPerMs;
    std::cout << "keyed " << keyedMs << " ms\n";
    EXPECT_NEAR(keyedMs, parisKeyedMs, 1.0);
}

TEST(ParisTest, CalibrationAgainstTheClockFindsTheFactorOfAnExactWait) {
    TerminalOptions options;
    options.audio = "none";
    Terminal t(options);
    ASSERT_TRUE(startAtMainMenu(t)) << t.screenText();
    t.key("s");
    ASSERT_TRUE(shows(t, "8. CPU speed setting (6000)"));
    t.key("8");
    ASSERT_TRUE(shows(t, "DON'T PRESS ANY KEY"));
    // 5000 ms of the paced wait take 500 hundredths of the clock: 29700 / 500 = 59.4.
    ASSERT_TRUE(shows(t, "The new factor: 5900"));
    t.key("+");
    ASSERT_TRUE(shows(t, "The new factor: 6000"));
    t.key("Enter");
    ASSERT_TRUE(shows(t, "8. CPU speed setting (6000)"));
    t.key("Escape");
    ASSERT_TRUE(shows(t, "eXit   (exit programm)"));
    t.key("x");
    EXPECT_EQ(t.waitForExit(), 0);
}
