/*
 * Takes one session from a first start without a settings file to the exit, then measures the
 * sound it left. F2 raises the speed from 60 to 65, which sets the dot length expected in the WAV.
 * Both files are read after waitForExit, when the program has finished with them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>

#include "e2e/e2e_assertions.h"
#include "e2e/e2e_support.h"
#include "support/wav_analysis.h"

namespace {

constexpr int samplesPerMs = 48;

std::vector<std::string> mainMenuRows() {
    return {"║     1. Lesson  1   (ANRGW)    ║", "║     9. Lesson  9   (19380)    ║",
            "║    0. Text menu, 5'er groups  ║", "║       send with a keyer       ║",
            "║    S. Setup                   ║", "║   eXit   (exit programm)      ║",
            "╚═══════════════════════════════╝"};
}

}  // namespace

TEST(StartAndExit, FirstStartReportsTheMissingFileThenMenuF2AndExitKeysSeventyThree) {
    Terminal t;
    t.start();
    ASSERT_TRUE(shows(t, "Dos ERROR Nr.: 2  -  File not found"));
    t.key("Enter");
    ASSERT_TRUE(shows(t, "Z A M - M O R S E   V3.60E"));
    ASSERT_TRUE(shows(t, "eXit   (exit programm)"));
    const auto rows = t.screen();
    ASSERT_GE(rows.size(), 25u);
    // substr counts bytes: 14 plain characters and three for the UTF-8 box sign make 17.
    EXPECT_EQ(rows[0].substr(0, 17), " speed: 60+ 0 ║");
    EXPECT_EQ(rows[2].substr(18), "╔═══════════════════════════════════════════╗");
    const std::string screen = t.screenText();
    for (const std::string& row : mainMenuRows())
        EXPECT_NE(screen.find(row), std::string::npos) << row;
    EXPECT_EQ(rows[24].substr(0, 13), "VERSION 3.60E");

    t.key("F2");
    ASSERT_TRUE(shows(t, " speed: 65+ 0"));
    t.key("X");
    EXPECT_TRUE(shows(t, "73 de QX0TRM..."));
    EXPECT_TRUE(shows(t, "You have learnd 0 minutes effectiv!"));
    EXPECT_EQ(t.waitForExit(), 0);

    struct stat info {};
    ASSERT_EQ(stat(t.path("vidarivo.par").c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 174);

    WavAudio audio;
    ASSERT_TRUE(readWav(t.wavPath(), audio));
    EXPECT_EQ(audio.sampleRate, 48000);
    const auto marks = findMarks(audio);
    EXPECT_EQ(marksToMorse(marks), "--... ...--");
    // About 4430.8 samples; a dot rounded to 92 ms would have 4416 and miss the tolerance of one
    // sample.
    const double dot = 92.3077 * samplesPerMs;  // 6000 / 65 cpm ms, not rounded to 92
    for (const Mark& m : marks) {
        // Two dots lie midway between a dot and a dash of three.
        const double nominal = m.length() < 2 * dot ? dot : 3 * dot;
        EXPECT_NEAR(m.length(), nominal, 1.0);
        EXPECT_NEAR(m.frequencyHz, 800, 1.0);
    }
    // The pattern check above does not stop the test, so this guards the indices. Marks 4 and 5
    // are the last of the 7 and the first of the 3.
    if (marks.size() == 10) {
        EXPECT_NEAR(marks[1].start - marks[0].end, dot, 1.0);
        EXPECT_NEAR(marks[5].start - marks[4].end, 4 * dot, 1.0);  // one unit, then three
    }
}
