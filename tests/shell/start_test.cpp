/*
 * Runs the whole start of the program against parameter files in different states: missing, with
 * an empty first lesson, cut short, valid, and holding values out of range. Where saveParameters()
 * writes the file, resetProgramState() follows, so what shows up later must come from the file or
 * from the standard settings. runProgram() loads the file, falls back if needed and ends up
 * waiting in the main menu, where settings and status line are checked.
 */
#include "shell/start.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "base/program_state.h"
#include "base/settings.h"
#include "shell/main_menu.h"
#include "shell/program_reset.h"
#include "storage/parameter_file.h"
#include "support/program_fixture.h"

class StartTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        resetProgramState();  // as before start-up
    }
};

TEST_F(StartTest, FirstRunWithoutParameterFileReportsItThenUsesTheStandardSettings) {
    // The key comes long after the start, so the report waits for it: the screen is read once,
    // as the key arrives.
    constexpr std::int64_t keyMs = 100'000;
    bool reportShown = false;
    m.onTimeAdvanced = [&](std::int64_t nowMs) {
        if (nowMs == keyMs) reportShown = screenContains("Dos ERROR Nr.: 2  -  File not found");
    };
    m.typeKeys(" ", keyMs);
    ASSERT_TRUE(runUntilWaiting([] { runProgram(); }));
    EXPECT_FALSE(m.keysPending());
    EXPECT_TRUE(reportShown);
    EXPECT_EQ(fileStatus, 2);
    EXPECT_EQ(screenText(1),
              " speed: 60+ 0 ║ tone: 800 ║ space: 3 ║ chars: 180 ║ Zif: off    ║ 5'er:on");
    EXPECT_EQ(settings.keyerPort, 3);
    EXPECT_EQ(settings.dotUnit, 100);
    EXPECT_TRUE(screenContains("║   eXit   (exit programm)      ║"));
}

TEST_F(StartTest, ParameterFileWithAnEmptyFirstLessonGivesTheStandardSettings) {
    applyStartDefaults();
    loadDefaultLessons();
    // The start values use speed 75 and the standard settings 60. Saving 120 therefore shows that
    // the loaded values were dropped on account of the empty lesson, although the file itself
    // reads without error and fileStatus stays 0.
    settings.speedCpm = 120;
    lessonTable[1] = "";
    saveParameters();
    resetProgramState();
    ASSERT_TRUE(runUntilWaiting([] { runProgram(); }));
    EXPECT_EQ(fileStatus, 0);
    EXPECT_EQ(settings.speedCpm, 60);
    EXPECT_EQ(lessonTable[1], "ANRGW");
}

TEST_F(StartTest, ShortParameterFileReportsErrorHundredThenUsesTheStandardSettings) {
    std::FILE* f = std::fopen(parameterFileName, "wb");
    const unsigned char words[] = {0x68, 0x01, 200, 0};  // layout 360, speed 200, then nothing
    std::fwrite(words, 1, sizeof words, f);
    std::fclose(f);
    m.typeKeys(" ");
    ASSERT_TRUE(runUntilWaiting([] { runProgram(); }));
    EXPECT_EQ(fileStatus, 100);
    // The speed 200 was in the file before it ended, yet the standard settings replace it. They
    // also switch off the digit groups, which are on in the start values.
    EXPECT_EQ(settings.speedCpm, 60);
    EXPECT_FALSE(settings.digitGroups);
}

TEST_F(StartTest, SavedSettingsComeBack) {
    applyStartDefaults();
    loadDefaultLessons();
    settings.speedCpm = 120;
    saveParameters();
    resetProgramState();
    ASSERT_TRUE(runUntilWaiting([] { runProgram(); }));
    EXPECT_EQ(settings.speedCpm, 120);
    // The dot unit follows from the loaded speed: 6000 / 120 = 50.
    EXPECT_EQ(settings.dotUnit, 50);
    EXPECT_TRUE(settings.digitGroups);
}

// Values a damaged or foreign parameter file may hold are held to the ranges of their keys and
// editors, so the status line keeps its one row, also when F9 redraws it alone.
TEST_F(StartTest, OutOfRangeValuesFromTheFileKeepTheStatusLineOnOneRow) {
    struct Case {
        const char* what;
        void (*damage)(Settings&);
        const char* shown;
        const char* afterF9;
    };
    // The widest line, in the first case, takes 76 columns and so fits a row of 80. The digit
    // group field is padded to one width, whether it reads "on - 12", "on - 1" or "off", so the
    // field after it does not move.
    const Case cases[] = {
        {"largest",
         [](Settings& s) {
             s.speedCpm = 32000, s.speedStep = 32767, s.toneHz = 30000, s.letterSpace = 1000;
             s.groupCharCount = 32000, s.digitGroupLimit = 30000;
         },
         " speed: 300+90 ║ tone: 1500 ║ space: 25 ║ chars: 900 ║ Zif:on - 12 ║ 5'er:on",
         " speed: 300+90 ║ tone: 1500 ║ space: 25 ║ chars: 900 ║ Zif: off    ║ 5'er:on"},
        {"negative",
         [](Settings& s) {
             s.speedCpm = -32000, s.speedStep = -32768, s.toneHz = -30000, s.letterSpace = -1;
             s.groupCharCount = -9999, s.digitGroupLimit = -5;
         },
         " speed: 10+ 0 ║ tone: 100 ║ space: 2 ║ chars: 5 ║ Zif:on - 1  ║ 5'er:on",
         " speed: 10+ 0 ║ tone: 100 ║ space: 2 ║ chars: 5 ║ Zif: off    ║ 5'er:on"},
        {"Zif limit 0", [](Settings& s) { s.digitGroupLimit = 0; },
         " speed: 75+ 0 ║ tone: 800 ║ space: 3 ║ chars: 180 ║ Zif:on - 1  ║ 5'er:on",
         " speed: 75+ 0 ║ tone: 800 ║ space: 3 ║ chars: 180 ║ Zif: off    ║ 5'er:on"},
        {"speed step 95", [](Settings& s) { s.speedStep = 95; },
         " speed: 75+90 ║ tone: 800 ║ space: 3 ║ chars: 180 ║ Zif:on - 12 ║ 5'er:on",
         " speed: 75+90 ║ tone: 800 ║ space: 3 ║ chars: 180 ║ Zif: off    ║ 5'er:on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetProgramState();
        applyStartDefaults();
        loadDefaultLessons();
        c.damage(settings);
        saveParameters();
        // Drops the damaged values from memory, so that the start has to take them from the file.
        resetProgramState();
        ASSERT_TRUE(runUntilWaiting([] { runProgram(); }));
        EXPECT_EQ(fileStatus, 0);
        EXPECT_EQ(screenText(1), c.shown);
        EXPECT_EQ(screenText(2), "");

        m.pressExtended(67);  // F9
        // Only the menu is started here, so the file is not loaded again and the values already
        // held to their ranges are the ones redrawn.
        ASSERT_TRUE(runUntilWaiting([] { runMainMenu(); }));
        EXPECT_EQ(screenText(1), c.afterF9);
    }
}
