#include "platform/line_file.h"
#include "support/scratch_dir.h"
#include "support/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

class PlainFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = makeScratchDir("line_file", ::testing::TempDir());
        ASSERT_FALSE(dir.empty());
        name = dir + "/history.tsv";
    }
    void TearDown() override { removeScratchDir(dir); }
    std::string dir, name;
};

// A FIFO would block the open or the read, /dev/zero would feed the read without end: neither
// is opened for long, read or written.
TEST_F(PlainFileTest, ANameThatIsNoRegularFileIsNeitherReadNorWritten) {
    const struct {
        const char* what;
        int (*make)(const char*);
        const char* reason;
    } cases[] = {
        {"FIFO", [](const char* path) { return mkfifo(path, 0644); }, "Not a regular file"},
        {"link to /dev/zero", [](const char* path) { return symlink("/dev/zero", path); },
         "It is a symbolic link"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.make(name.c_str()), 0) << c.what;
        int lines = 0;
        EXPECT_EQ(forEachLine(name, 80, [&](std::string_view, bool) { ++lines; }),
                  LineFileRead::failed)
            << c.what;
        EXPECT_EQ(lines, 0) << c.what;
        EXPECT_EQ(appendToFile(name, "head\n", "line\n"), c.reason) << c.what;
        unlink(name.c_str());
    }
}

TEST_F(PlainFileTest, AppendingCreatesTheFileWithItsFirstLineOnceAndReadsItBack) {
    EXPECT_EQ(appendToFile(name, "head\n", "one\n"), "");
    EXPECT_EQ(appendToFile(name, "head\n", "two\r\n"), "");
    std::string seen;
    EXPECT_EQ(forEachLine(name, 80,
                          [&](std::string_view line, bool) { seen += std::string(line) + "|"; }),
              LineFileRead::read);
    EXPECT_EQ(seen, "head|one|two|");
}

// A link at the name may point anywhere (as root, at a system file): it is not followed.
TEST_F(PlainFileTest, ALinkToAFileElsewhereIsNotAppendedTo) {
    const std::string target = dir + "/elsewhere";
    writeWholeFile(target, "keep\n");
    ASSERT_EQ(symlink(target.c_str(), name.c_str()), 0);
    EXPECT_EQ(appendToFile(name, "head\n", "line\n"), "It is a symbolic link");
    EXPECT_EQ(readWholeFile(target), "keep\n");
    unlink(target.c_str());
}

// As an editor or a spreadsheet may save it: the new line must not be glued onto the last.
TEST_F(PlainFileTest, ALastLineWithoutItsLineEndIsEndedBeforeTheNextLine) {
    writeWholeFile(name, "head\nlast");
    EXPECT_EQ(appendToFile(name, "head\n", "next\n"), "");
    EXPECT_EQ(readWholeFile(name), "head\nlast\nnext\n");
}

}  // namespace
