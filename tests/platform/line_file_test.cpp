#include "platform/line_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

class PlainFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "line_file_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        name = dir + "/history.tsv";
    }
    void TearDown() override {
        unlink(name.c_str());
        rmdir(dir.c_str());
    }
    std::string dir, name;
};

// A FIFO would block the open or the read, /dev/zero would feed the read without end: neither
// is opened for long, read or written.
TEST_F(PlainFileTest, ANameThatIsNoRegularFileIsNeitherReadNorWritten) {
    const struct {
        const char* what;
        int (*make)(const char*);
    } cases[] = {
        {"FIFO", [](const char* path) { return mkfifo(path, 0644); }},
        {"link to /dev/zero", [](const char* path) { return symlink("/dev/zero", path); }},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.make(name.c_str()), 0) << c.what;
        int lines = 0;
        EXPECT_EQ(forEachLine(name, 80, [&](std::string_view, bool) { ++lines; }),
                  LineFileRead::failed)
            << c.what;
        EXPECT_EQ(lines, 0) << c.what;
        EXPECT_EQ(appendToFile(name, "head\n", "line\n"), "Not a regular file") << c.what;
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

}  // namespace
