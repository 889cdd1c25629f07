/*
 * Checks how the installation settings come together from defaults, a file of key = value lines
 * and environment variables, the later source winning. A test sets variables and writes files
 * below a private directory, calls loadInstallationSettings() and then compares what
 * installation() returns. The environment and the settings belong to the whole process, so the
 * fixture clears these variables before a test, and afterwards restores them and loads once more.
 */
#include "platform/installation.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>
#include <filesystem>

#include <fstream>
#include <string>
#include <vector>

namespace {

// A variable that a test sets has to be listed here: SetUp and TearDown clear just these names,
// and one left out would leak into the next test.
const char* const variables[] = {"ZAM_MORSE_CONFIG", "XDG_CONFIG_HOME",       "HOME",
                                 "ZAM_MORSE_AUDIO",  "ZAM_MORSE_ACCESS_CODE", "ZAM_MORSE_COM1",
                                 "ZAM_MORSE_COM4",   "ZAM_MORSE_LPT1",        "ZAM_MORSE_LPT2",
                                 "ZAM_MORSE_PRINTER"};

// Runs with a clean environment of the program's variables and a private directory.
class InstallationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* v : variables) {
            // The value is copied before unsetenv, which may invalidate getenv's pointer. A
            // variable that was not set gets no entry and so stays unset after TearDown.
            if (const char* old = getenv(v)) saved_.emplace_back(v, old);
            unsetenv(v);
        }
        // mkdtemp overwrites the six X in place, so it needs a writable string, which then holds
        // the real path.
        std::string pattern = (std::filesystem::temp_directory_path() / "zam-conf-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        for (const char* v : variables) unsetenv(v);
        for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
        for (const auto& f : files_) std::remove(f.c_str());
        // rmdir removes only empty directories, so the files go first and then the deepest
        // directory: "xdg/zam-morse" before "xdg".
        for (auto it = dirs_.rbegin(); it != dirs_.rend(); ++it) rmdir(it->c_str());
        rmdir(dir_.c_str());
        loadInstallationSettings();
    }
    std::string write(const std::string& relative, const std::string& text) {
        std::string path = dir_;
        // Creates one directory per slash, outermost first:
        // "home/.config/zam-morse/zam-morse.conf" makes home, home/.config and
        // home/.config/zam-morse.
        for (std::size_t slash = relative.find('/'); slash != std::string::npos;
             slash = relative.find('/', slash + 1)) {
            dirs_.push_back(dir_ + "/" + relative.substr(0, slash));
            mkdir(dirs_.back().c_str(), 0755);
        }
        path += "/" + relative;
        std::ofstream(path) << text;
        files_.push_back(path);
        return path;
    }
    std::string dir_;
    std::vector<std::string> files_, dirs_;
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(InstallationTest, DefaultsWithoutFileOrEnvironment) {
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
    // A key with nothing after its equals sign replaces the default by an empty name, while com3,
    // which the file does not mention, keeps its default.
    EXPECT_EQ(s.comDevices[1], "");
    EXPECT_EQ(s.comDevices[2], "/dev/ttyS2");
    EXPECT_EQ(s.comDevices[3], "/dev/ttyUSB3");
    EXPECT_EQ(s.lptDevices[0], "/dev/parport2");
    EXPECT_EQ(s.lptDevices[1], "/dev/parport3");
    EXPECT_EQ(s.printer, "Office Laser");
}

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
    loadInstallationSettings();
    EXPECT_EQ(installation().accessCode, "2");
    // Both files can be found now, and the one under XDG_CONFIG_HOME has to win.
    setenv("XDG_CONFIG_HOME", (dir_ + "/xdg").c_str(), 1);
    loadInstallationSettings();
    EXPECT_EQ(installation().accessCode, "1");
}

TEST_F(InstallationTest, LoadingAgainForgetsEarlierValues) {
    setenv("ZAM_MORSE_ACCESS_CODE", "999", 1);
    loadInstallationSettings();
    unsetenv("ZAM_MORSE_ACCESS_CODE");
    setenv("HOME", dir_.c_str(), 1);
    // The second load has neither variable nor file for the code, so 999 must give way to the
    // default.
    loadInstallationSettings();
    EXPECT_EQ(installation().accessCode, "384717");
}

}  // namespace
