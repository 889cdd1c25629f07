// The practice folder's own settings file: written whole, its mode kept, lines of keys this
// program does not know kept for the next save, and never written through a non-file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/line_file.h"
#include "storage/exercise_settings_file.h"
#include "support/program_fixture.h"
#include "support/whole_file.h"

namespace {

int filesInFolder() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(".")) ++count;
    return count;
}

}  // namespace

class ExerciseSettingsFileTest : public ProgramTest {};

TEST_F(ExerciseSettingsFileTest, UnknownKeysSurviveALoadAndSave) {
    writeWholeFile(exerciseSettingsFileName, "# a comment\nfuture_setting = 7\n\n  other=x  \n");
    loadExerciseSettings();
    saveExerciseSettings();
    const std::string text = readWholeFile(exerciseSettingsFileName);
    EXPECT_NE(text.find("future_setting = 7\n"), std::string::npos) << text;
    EXPECT_NE(text.find("other=x\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("a comment"), std::string::npos) << "our own comments are written anew";
}

TEST_F(ExerciseSettingsFileTest, AReplacementKeepsTheModeAndLeavesNoTemporaryFile) {
    writeWholeFile(exerciseSettingsFileName, "old\n");
    ASSERT_EQ(chmod(exerciseSettingsFileName, 0600), 0);
    EXPECT_EQ(replaceFile(exerciseSettingsFileName, "new\n"), "");
    EXPECT_EQ(readWholeFile(exerciseSettingsFileName), "new\n");
    struct stat status {};
    ASSERT_EQ(stat(exerciseSettingsFileName, &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(filesInFolder(), 1) << "the temporary file is gone";
}

TEST_F(ExerciseSettingsFileTest, ANameThatIsNoFileIsLeftAlone) {
    ASSERT_EQ(mkfifo(exerciseSettingsFileName, 0644), 0);
    EXPECT_NE(replaceFile(exerciseSettingsFileName, "x\n"), "");
    struct stat status {};
    ASSERT_EQ(lstat(exerciseSettingsFileName, &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    loadExerciseSettings();  // a FIFO is not read (it would block)
}
