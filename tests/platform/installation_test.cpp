/*
 * Checks how the installation settings are put together: built-in defaults, then the settings
 * file, then environment variables, each overriding the one before. A test sets the environment
 * and writes files in a scratch directory, calls loadInstallationSettings and reads the result
 * through installation(). That result is shared by the whole process, so nothing changes until the
 * next load, and the fixture loads once more at the end. Access codes are checked apart from this,
 * by converting a setting to what the keyboard can type.
 */
#include "platform/installation.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Both the saving and the clearing go by this list; a variable left out would let the tester's own
// environment into the results.
const char* const variables[] = {"ZAM_MORSE_CONFIG", "XDG_CONFIG_HOME",       "HOME",
                                 "ZAM_MORSE_AUDIO",  "ZAM_MORSE_ACCESS_CODE", "ZAM_MORSE_COM1",
                                 "ZAM_MORSE_COM4",   "ZAM_MORSE_LPT1",        "ZAM_MORSE_LPT2",
                                 "ZAM_MORSE_PRINTER"};

// Runs with a clean environment of the program's variables and a private directory.
class InstallationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* v : variables) {
            // The value is copied into a string before unsetenv, which may invalidate the pointer
            // from getenv.
            if (const char* old = getenv(v)) saved_.emplace_back(v, old);
            unsetenv(v);
        }
        dir_ = makeScratchDir("zam-conf");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        // Clears them all first, so that a variable which was not set before the test does not
        // stay behind.
        for (const char* v : variables) unsetenv(v);
        for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
        for (const auto& f : files_) std::remove(f.c_str());
        // rmdir removes empty directories only, so the files go first and the directories from the
        // deepest up: a parent was recorded before its child.
        for (auto it = dirs_.rbegin(); it != dirs_.rend(); ++it) rmdir(it->c_str());
        rmdir(dir_.c_str());
        // Replaces the values of this test, so that later tests in the same process do not see
        // them.
        loadInstallationSettings();
    }
    std::string write(const std::string& relative, const std::string& text) {
        std::string path = dir_;
        // Makes one directory for each slash: "xdg/zam-morse/zam-morse.conf" creates xdg, then
        // xdg/zam-morse.
        for (std::size_t slash = relative.find('/'); slash != std::string::npos;
             slash = relative.find('/', slash + 1)) {
            dirs_.push_back(dir_ + "/" + relative.substr(0, slash));
            mkdir(dirs_.back().c_str(), 0755);
        }
        path += "/" + relative;
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before a load reads it.
        std::ofstream(path) << text;
        files_.push_back(path);
        return path;
    }
    std::string dir_;
    std::vector<std::string> files_, dirs_;
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(InstallationTest, DefaultsWithoutFileOrEnvironment) {
    // The scratch directory holds no settings file, so the one in the tester's home is not found.
    setenv("HOME", dir_.c_str(), 1);
    loadInstallationSettings();
    const InstallationSettings defaults;
    EXPECT_EQ(installation().audio, "device");
    EXPECT_EQ(installation().accessCode, "384717");
    EXPECT_EQ(installation().comDevices, defaults.comDevices);
    EXPECT_EQ(installation().lptDevices, defaults.lptDevices);
    EXPECT_EQ(installation().printer, "");
}

TEST_F(InstallationTest, FileSetsEveryKeyAndSkipsCommentsAndUnknownKeys) {
    // The lines mix the forms to be accepted: a CR before the line end, spaces around key and
    // value or none at all, and quotes, which are removed. A line that cannot be used must not
    // stop the ones after it.
    setenv("ZAM_MORSE_CONFIG",
           write("my.conf",
                 "# settings of this desk\n"
                 "audio = wav:/tmp/lesson.wav\r\n"
                 "  access_code=112233  \n"
                 "; older comment style\n"
                 "com1 = /dev/ttyUSB0\n"
                 "com4 = /dev/ttyUSB3\n"
                 "lpt1 = /dev/parport2\n"
                 "lpt2 = /dev/parport3\n"
                 "printer = \"Office Laser\"\n"
                 "colour = blue\n"
                 "a line without an equals sign\n"
                 "com2 =\n")
               .c_str(),
           1);
    loadInstallationSettings();
    const auto& s = installation();
    EXPECT_EQ(s.audio, "wav:/tmp/lesson.wav");
    EXPECT_EQ(s.accessCode, "112233");
    EXPECT_EQ(s.comDevices[0], "/dev/ttyUSB0");
    // "com2 =" sets an empty name, whereas com3, which the file does not mention, keeps its
    // default.
    EXPECT_EQ(s.comDevices[1], "");
    EXPECT_EQ(s.comDevices[2], "/dev/ttyS2");
    EXPECT_EQ(s.comDevices[3], "/dev/ttyUSB3");
    EXPECT_EQ(s.lptDevices[0], "/dev/parport2");
    EXPECT_EQ(s.lptDevices[1], "/dev/parport3");
    EXPECT_EQ(s.printer, "Office Laser");
}

// A hash inside a word, as in take#2, or inside quotes belongs to the value. A value that is
// nothing but a comment is empty, which differs from the default "device" of a line commented out
// as a whole.
TEST_F(InstallationTest, AHashAtTheStartOrAfterWhiteSpaceBeginsAComment) {
    const struct {
        const char* line;
        const char* audio;
    } cases[] = {
        {"audio = wav-fast:x.wav   # note", "wav-fast:x.wav"},
        {"audio = wav-fast:x.wav\t# note", "wav-fast:x.wav"},
        {"audio = wav:take#2.wav", "wav:take#2.wav"},
        {"audio = \"wav:a # b.wav\"  # quoted", "wav:a # b.wav"},
        {"# audio = none", "device"},
        {"audio = # nothing but a comment", ""},
    };
    for (const auto& c : cases) {
        // Writes the same file again for each case; opening it for output drops the former text.
        setenv("ZAM_MORSE_CONFIG", write("my.conf", std::string(c.line) + "\n").c_str(), 1);
        loadInstallationSettings();
        EXPECT_EQ(installation().audio, c.audio) << c.line;
    }
}

// Anything but a regular file of a settings file's size is left out with one line on
// standard error: /dev/zero would be read without end, a FIFO would block the start.
TEST_F(InstallationTest, ANameThatIsNoSettingsFileGivesTheDefaultsAndOneLine) {
    const std::string fifo = dir_ + "/fifo.conf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    files_.push_back(fifo);
    // 70000 hashes exceed the limit of 65536 bytes. The valid first line would show as code "1" if
    // the file were read in part.
    const std::string large = write("large.conf", "access_code = 1\n" + std::string(70000, '#'));
    const struct {
        std::string path;
        const char* says;
    } cases[] = {
        {"/dev/zero", "is not a regular file"},
        {fifo, "is not a regular file"},
        {dir_, "is not a regular file"},
        {large, "is larger than 64 KiB"},
    };
    // An empty variable does not override, so the code compared below can come from the file or
    // the defaults alone.
    setenv("ZAM_MORSE_ACCESS_CODE", "", 1);
    for (const auto& c : cases) {
        setenv("ZAM_MORSE_CONFIG", c.path.c_str(), 1);
        testing::internal::CaptureStderr();
        loadInstallationSettings();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(installation().accessCode, "384717") << c.path;
        // Compares the whole output, so a second message or a missing line end fails too.
        EXPECT_EQ(said, "zam-morse: settings file " + c.path + " " + c.says +
                            "; using the default settings.\n");
    }
    // A missing file is the usual case and says nothing.
    setenv("ZAM_MORSE_CONFIG", (dir_ + "/none.conf").c_str(), 1);
    testing::internal::CaptureStderr();
    loadInstallationSettings();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The setting is UTF-8 and the result CP437: ö becomes the single byte 0x94. Spaces are kept,
// while an empty text, a control character such as the tab or a character outside CP437 gives no
// code at all.
TEST_F(InstallationTest, AnAccessCodeIsUsableOnlyIfItCanBeTyped) {
    const struct {
        std::string setting;
        std::optional<std::string> code;  // CP437, as the keyboard types it
    } cases[] = {
        {"384717", "384717"},
        {"geheim ö", "geheim \x94"},
        {" 1 ", " 1 "},
        {"", std::nullopt},
        {"12\t34", std::nullopt},
        {"\xff\xfe", std::nullopt},  // not UTF-8
        {"日本", std::nullopt},      // no CP437 characters
        {std::string(255, '7'), std::string(255, '7')},
        {std::string(256, '7'), std::nullopt},  // longer than the typed line
    };
    for (const auto& c : cases) EXPECT_EQ(usableAccessCode(c.setting), c.code) << c.setting;
}

// The variables win one by one: lpt2 has none set here, so the file's value remains beside the
// overridden ones.
TEST_F(InstallationTest, EnvironmentWinsOverTheFile) {
    setenv(
        "ZAM_MORSE_CONFIG",
        write("my.conf", "audio = none\naccess_code = 1\nprinter = desk\nlpt2 = /dev/x\n").c_str(),
        1);
    setenv("ZAM_MORSE_AUDIO", "wav-fast:/tmp/a.wav", 1);
    setenv("ZAM_MORSE_ACCESS_CODE", "999", 1);
    setenv("ZAM_MORSE_COM1", "/dev/ttyACM0", 1);
    setenv("ZAM_MORSE_PRINTER", "", 1);  // empty: the file's value stays
    loadInstallationSettings();
    EXPECT_EQ(installation().audio, "wav-fast:/tmp/a.wav");
    EXPECT_EQ(installation().accessCode, "999");
    EXPECT_EQ(installation().comDevices[0], "/dev/ttyACM0");
    EXPECT_EQ(installation().printer, "desk");
    EXPECT_EQ(installation().lptDevices[1], "/dev/x");
}

TEST_F(InstallationTest, FileFoundUnderXdgConfigHomeElseUnderHome) {
    write("xdg/zam-morse/zam-morse.conf", "access_code = 1\n");
    write("home/.config/zam-morse/zam-morse.conf", "access_code = 2\n");
    setenv("HOME", (dir_ + "/home").c_str(), 1);
    // XDG_CONFIG_HOME is still unset here, so .config under HOME is searched.
    loadInstallationSettings();
    EXPECT_EQ(installation().accessCode, "2");
    // HOME stays set, so both files can be found and the one under XDG_CONFIG_HOME must win.
    setenv("XDG_CONFIG_HOME", (dir_ + "/xdg").c_str(), 1);
    loadInstallationSettings();
    EXPECT_EQ(installation().accessCode, "1");
}

TEST_F(InstallationTest, LoadingAgainForgetsEarlierValues) {
    setenv("ZAM_MORSE_ACCESS_CODE", "999", 1);
    loadInstallationSettings();
    unsetenv("ZAM_MORSE_ACCESS_CODE");
    setenv("HOME", dir_.c_str(), 1);
    // The second load has to start from the defaults; laid over the first result it would keep
    // 999.
    loadInstallationSettings();
    EXPECT_EQ(installation().accessCode, "384717");
}

}  // namespace
