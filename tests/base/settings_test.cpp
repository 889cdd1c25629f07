/*
 * Checks how the dot unit is derived from the speed, which values the settings start with, and
 * what applyStandardSettings changes or leaves alone. The tests work on the global settings and
 * lessonTable, and call recomputeDotUnit themselves after setting a speed directly, because
 * dotUnit is a stored result.
 */
#include "base/settings.h"

#include <gtest/gtest.h>

#include "base/program_state.h"
#include "support/program_fixture.h"

class SettingsTest : public ProgramTest {};

TEST_F(SettingsTest, DotUnitFollowsSpeedAndTimingFactor) {
    // The dot unit is the timing factor divided by the speed, rounded to the nearest whole number:
    // 6000 / 70 = 85.7 gives 86, where cutting off would give 85.
    const struct {
        int speed, dotUnit;
    } cases[] = {{60, 100}, {75, 80}, {70, 86}, {300, 20}, {10, 600}};
    for (const auto& c : cases) {
        settings.timingFactor = 6000;
        settings.speedCpm = static_cast<std::int16_t>(c.speed);
        recomputeDotUnit();
        EXPECT_EQ(settings.dotUnit, c.dotUnit) << "speed " << c.speed;
    }
}

TEST_F(SettingsTest, DotUnitNeverDividesByAZeroOrNegativeSpeed) {
    // Speeds that cannot be divided by give 600, the same dot unit as speed 10 in the test above.
    for (int speed : {0, -5}) {
        settings.speedCpm = static_cast<std::int16_t>(speed);
        recomputeDotUnit();
        EXPECT_EQ(settings.dotUnit, 600) << "speed " << speed;
    }
}

TEST_F(SettingsTest, StartValuesAndDefaultLessons) {
    EXPECT_EQ(settings.formatVersion, 360);
    EXPECT_EQ(settings.speedCpm, 75);
    EXPECT_EQ(settings.dotUnit, 80);
    EXPECT_EQ(settings.keyerPort, 0);
    EXPECT_EQ(settings.digitGroupLimit, 12);
    EXPECT_TRUE(settings.digitGroups);
    EXPECT_EQ(settings.punctuationSet, ".,/?(=-_\"';:");
    const char* lessons[] = {"",      "ANRGW", "UDVB", "LFZC",  "QYPX",
                             "ESTOK", "IMHJ",  "",     "64275", "19380"};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(lessonTable[i], lessons[i]) << "lesson " << i;
}

TEST_F(SettingsTest, StandardSettingsSetEveryValueAndKeepTheRest) {
    // The first three values must survive the call. The others are moved away from their standard
    // values so that the reset can be seen.
    settings.speedStep = 15;
    settings.practiceSeconds = 99;
    settings.keyerQsoMode = true;
    settings.badKeying = true;
    settings.dashWeight = 150;
    lessonTable[1] = "XYZ";
    applyStandardSettings();

    EXPECT_EQ(settings.speedCpm, 60);
    EXPECT_EQ(settings.dotUnit, 100);
    EXPECT_EQ(settings.keyerPort, 3);
    EXPECT_EQ(settings.digitGroupLimit, 1);
    EXPECT_EQ(settings.punctuationSet, ".,/?(=-:\"';_");
    EXPECT_EQ(settings.dashWeight, 100);
    EXPECT_FALSE(settings.badKeying);
    EXPECT_EQ(lessonTable[1], "ANRGW");
    EXPECT_EQ(settings.speedStep, 15);
    EXPECT_EQ(settings.practiceSeconds, 99);
    EXPECT_TRUE(settings.keyerQsoMode);
    EXPECT_EQ(m.currentTone(), 0);
    // The test never refreshes the screen itself, so applyStandardSettings must have redrawn it.
    // The +15 is the step that was kept.
    EXPECT_EQ(trimRight(screenRow(1)),
              " speed: 60+15 ║ tone: 800 ║ space: 3 ║ chars: 180 ║ Zif: off    ║ 5'er:on");
    EXPECT_EQ(trimRight(screenRow(25)), "VERSION 3.60E");
}

TEST_F(SettingsTest, StandardSettingsInvertDigitGroupsSoTwiceRestoresIt) {
    // The inversion can be told from a plain reset to off only by the second call, so the start
    // value has to be known.
    ASSERT_TRUE(settings.digitGroups);
    applyStandardSettings();
    EXPECT_FALSE(settings.digitGroups);
    applyStandardSettings();
    EXPECT_TRUE(settings.digitGroups);
}
