#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "e2e/e2e_assertions.h"
#include "e2e/e2e_support.h"
#include "support/wav_analysis.h"

namespace {

constexpr int samplesPerMs = 48;
const std::string lessonOne = "ANRGW";

void pressUntil(Terminal& t, const std::string& key, int times, const std::string& shown) {
    for (int i = 0; i < times; ++i) t.key(key);
    ASSERT_TRUE(shows(t, shown));
}

}  // namespace

// Lesson 1, choice 1, at 100 characters per minute with ten characters: the WAV holds the
// call-up, two groups of the lesson's characters and the end sign, every element exact; the
// screen shows the group ruler, the keyed line and the speed report.
TEST(LessonE2e, LessonOneKeysCallUpGroupsAndEndSign) {
    Terminal t;
    t.start();
    ASSERT_TRUE(reachMainMenu(t)) << t.screenText();
    t.key("1");
    ASSERT_TRUE(shows(t, "L E S S O N   1"));
    ASSERT_TRUE(shows(t, "W : .--"));
    pressUntil(t, "F2", 8, " speed: 100+ 0");
    pressUntil(t, "F7", 34, "chars: 10 ");
    t.key("1");
    ASSERT_TRUE(shows(t, "Are you ready ???"));
    ASSERT_TRUE(shows(t, "this is speed", std::chrono::seconds(60)));

    const std::vector<std::string> rows = t.screen();
    ASSERT_GE(rows.size(), 25u);
    EXPECT_EQ(rows[2].substr(0, 4 + 74),
              "    0           10          20          30          40          50          60");
    EXPECT_NE(rows[3].find(
                  "    ╓─────┬─────╥─────┬─────╥─────┬─────╥─────┬─────╥─────┬─────╥─────┬─────╖"),
              std::string::npos)
        << rows[3];
    const std::string keyedLine = rows[5].substr(5, 11);
    EXPECT_EQ(keyedLine.find_first_not_of(lessonOne + " "), std::string::npos) << keyedLine;
    EXPECT_EQ(keyedLine[5], ' ');
    EXPECT_NE(rows[22].find("     10 characters in "), std::string::npos) << rows[22];
    EXPECT_NE(t.screenText().find("Press any key or press \"O\" for other options"),
              std::string::npos);

    WavAudio audio;
    ASSERT_TRUE(readWav(t.wavPath(), audio));
    const std::vector<Mark> marks = findMarks(audio);
    // The pauses of five units lie on the word-gap threshold of the reading: compare the
    // characters; the gaps are measured below.
    std::string characters;
    for (char c : morseToText(marksToMorse(marks)))
        if (c != ' ') characters.push_back(c);
    std::string keyed = keyedLine;
    keyed.erase(5, 1);
    EXPECT_EQ(characters, "VVV>" + keyed + "<");  // the screen shows what was keyed

    const double dot = 60 * samplesPerMs;  // 6000 / 100 cpm = 60 ms
    for (const Mark& m : marks) {
        const double nominal = m.length() < 2 * dot ? dot : 3 * dot;
        EXPECT_NEAR(m.length(), nominal, 1.0) << m.start;
        EXPECT_NEAR(m.frequencyHz, 800, 1.0);
    }
    // Gaps in units: 1 inside a character, 3 between characters, 5 after V V V and after KA,
    // 7 between groups, and 14 before AR (the letter gap, the group's space, the line gap, 3).
    const std::vector<double> gapUnits = {1, 3, 5, 7, 14};
    for (std::size_t i = 1; i < marks.size(); ++i) {
        const double gap = (marks[i].start - marks[i - 1].end) / dot;
        double nearestUnits = gapUnits.front();
        for (double u : gapUnits)
            if (std::abs(gap - u) < std::abs(gap - nearestUnits)) nearestUnits = u;
        EXPECT_NEAR(gap * dot, nearestUnits * dot, 1.0) << "gap before sample " << marks[i].start;
    }
}
