#include "shell/start.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "shell/program_state.h"
#include "shell/settings.h"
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
    bool reportShown = false;
    m.onTimeAdvanced = [&](std::int64_t) {
        reportShown = reportShown || screenContains("Dos ERROR Nr.: 2  -  File not found");
    };
    m.typeKeys(" ");
    ASSERT_TRUE(runUntilWaiting([] { runProgram(); }));
    EXPECT_FALSE(m.keysPending());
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
    EXPECT_EQ(settings.dotUnit, 50);
    EXPECT_TRUE(settings.digitGroups);
}
