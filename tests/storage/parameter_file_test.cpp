/*
 * Covers the binary parameter file, a row of 16-bit words with the low byte first. The current
 * layout holds its number, 28 settings words, the punctuation set and nine lessons, each string
 * led by its length. The helpers build and read such files without the code under test, so older
 * layouts and damaged files can be made word by word. Tests then load the file and compare
 * settings, lessons and fileStatus. A load or save that fails shows a report and waits for a key,
 * which is why keys are queued beforehand.
 */
#include "storage/parameter_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/program_state.h"
#include "base/settings.h"
#include "support/program_fixture.h"
#include "support/unprivileged.h"

namespace {

std::vector<std::int16_t> readWords(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> words;
    // An odd last byte is dropped. The casts to unsigned char keep a byte of 0x80 or more from
    // spreading its sign into the high half.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        words.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                  (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    return words;
}

void writeWords(const char* name, const std::vector<std::int16_t>& words) {
    std::ofstream out(name, std::ios::binary);
    for (std::int16_t w : words) {
        out.put(static_cast<char>(w & 0xFF));
        out.put(static_cast<char>((w >> 8) & 0xFF));
    }
}

// A string takes a count word and then one whole word for each character, so ANRGW needs 6 words.
void appendString(std::vector<std::int16_t>& words, const std::string& s) {
    words.push_back(static_cast<std::int16_t>(s.size()));
    for (char c : s) words.push_back(static_cast<unsigned char>(c));
}

void appendDefaultLessons(std::vector<std::int16_t>& words) {
    for (const char* l : {"ANRGW", "UDVB", "LFZC", "QYPX", "ESTOK", "IMHJ", "", "64275", "19380"})
        appendString(words, l);
}

// Settings words 2..12 of the numbered layouts: speed 90, tone 700, space 4, chars 100, factor
// 6100, colours 1 10 2 11, port 2, Zif number 7.
const std::vector<std::int16_t> commonWords = {90, 700, 4, 100, 6100, 1, 10, 2, 11, 2, 7};
const std::vector<std::int16_t> keyerWindowWords = {1, 10, 13, 30, 17, 34};

}  // namespace

class ParameterFileTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        chmod(".", 0755);  // an unprivileged child must reach the directory
    }
};

TEST_F(ParameterFileTest, StartValuesSaveAs174BytesAndLoadBack) {
    saveParameters();
    EXPECT_EQ(fileStatus, 0);
    const auto words = readWords(parameterFileName);
    // Words 0 to 28 come before the strings. The punctuation set adds 1 + 12 words, the lessons 9
    // counts and 36 characters: 29 + 13 + 45 = 87.
    ASSERT_EQ(words.size(), 87u);
    EXPECT_EQ(words[0], 360);
    EXPECT_EQ(words[1], 75);
    EXPECT_EQ(words[29], 12);  // the punctuation set's count

    const Settings saved = settings;
    const LessonTable savedLessons = lessonTable;
    // Speed and digit groups now differ from what was saved, and the next line does the same for
    // the speed step, so the checks on them fail unless the load brings the values back.
    applyStandardSettings();
    settings.speedStep = 35;
    loadParameters();
    EXPECT_EQ(fileStatus, 0);
    EXPECT_EQ(settings.speedCpm, saved.speedCpm);
    EXPECT_EQ(settings.digitGroups, saved.digitGroups);
    EXPECT_EQ(settings.speedStep, 0);
    EXPECT_EQ(settings.punctuationSet, saved.punctuationSet);
    EXPECT_EQ(lessonTable, savedLessons);
}

TEST_F(ParameterFileTest, OldestLayoutKeepsWhatItDoesNotHold) {
    // The oldest layout has no number in front: its first word is already the speed. It also lacks
    // the flags, the speed step and the punctuation set, which must keep the values they had
    // before the load.
    std::vector<std::int16_t> words = {75, 700, 4, 100, 6100, 1, 10, 2, 11, 2, 7};
    words.insert(words.end(), keyerWindowWords.begin(), keyerWindowWords.end());
    appendDefaultLessons(words);
    writeWords(parameterFileName, words);
    settings.speedStep = 20;
    settings.dashWeight = 150;
    settings.badKeying = true;
    loadParameters();
    EXPECT_EQ(fileStatus, 0);
    EXPECT_EQ(settings.speedCpm, 75);
    EXPECT_EQ(settings.toneHz, 700);
    EXPECT_EQ(settings.keyerWordGap, 34);
    EXPECT_EQ(settings.speedStep, 20);
    EXPECT_EQ(settings.dashWeight, 150);
    EXPECT_TRUE(settings.badKeying);
    EXPECT_EQ(settings.punctuationSet, ".,/?(=-_\"';:");
    EXPECT_EQ(settings.formatVersion, 360);
    EXPECT_EQ(lessonTable[9], "19380");
}

TEST_F(ParameterFileTest, MiddleLayoutReadsTwoFlagsAndKeepsTheOthers) {
    // Layout 355 puts two flags and the speed step between the common settings and the keyer
    // windows. What it lacks, such as the dash weight and the QSO mode, stays as it was.
    std::vector<std::int16_t> words = {355};
    words.insert(words.end(), commonWords.begin(), commonWords.end());
    words.insert(words.end(), {0, 2, 15});  // Zif off, 5'er word 2 = off, speed step 15
    words.insert(words.end(), keyerWindowWords.begin(), keyerWindowWords.end());
    appendString(words, "?!");
    appendDefaultLessons(words);
    writeWords(parameterFileName, words);
    settings.keyerQsoMode = true;
    settings.groupNumbers = true;
    loadParameters();
    EXPECT_EQ(fileStatus, 0);
    EXPECT_FALSE(settings.digitGroups);
    EXPECT_FALSE(settings.fiveGroups);  // any word but 1 is off
    EXPECT_EQ(settings.speedStep, 15);
    EXPECT_EQ(settings.keyerDotMin, 1);
    EXPECT_TRUE(settings.keyerQsoMode);
    EXPECT_TRUE(settings.groupNumbers);
    EXPECT_EQ(settings.dashWeight, 100);
    EXPECT_EQ(settings.punctuationSet, "?!");
    EXPECT_EQ(settings.formatVersion, 360);
}

TEST_F(ParameterFileTest, LongLessonKeepsSixCharactersAndTheNextCountFollows) {
    saveParameters();
    auto words = readWords(parameterFileName);
    // 29 words, the count 12 and 12 characters make 42; the lessons start after them.
    std::vector<std::int16_t> head(words.begin(), words.begin() + 42);  // settings + punctuation
    // Six of the eight characters are kept, but all eight must be read: otherwise G, value 71,
    // would be taken for the length of the second lesson.
    appendString(head, "ABCDEFGH");
    for (const char* l : {"UDVB", "LFZC", "QYPX", "ESTOK", "IMHJ", "", "64275", "19380"})
        appendString(head, l);
    writeWords(parameterFileName, head);
    loadParameters();
    EXPECT_EQ(fileStatus, 0);
    EXPECT_EQ(lessonTable[1], "ABCDEF");
    EXPECT_EQ(lessonTable[2], "UDVB");
    EXPECT_EQ(lessonTable[9], "19380");
}

TEST_F(ParameterFileTest, CharactersAbove154AreSavedAsSpaces) {
    // The literal is split because b is a hex digit and would be read as part of the escape before
    // it. The value 0xE1 is 225, above 154, so it is stored as a space.
    settings.punctuationSet = std::string(
        "a\xE1"
        "b");  // ß
    saveParameters();
    loadParameters();
    EXPECT_EQ(settings.punctuationSet, "a b");
}

TEST_F(ParameterFileTest, ShortAndMissingFilesReportTheirErrors) {
    m.typeKeys("  ");
    loadParameters();
    EXPECT_EQ(fileStatus, 2);
    EXPECT_TRUE(screenContains("Dos ERROR Nr.: 2  -  File not found"));

    writeWords(parameterFileName, {360, 90, 700});
    loadParameters();
    EXPECT_EQ(fileStatus, 100);
    EXPECT_EQ(settings.speedCpm, 90);  // read before the end keeps its new value
    EXPECT_EQ(settings.toneHz, 700);
    // The file ended before this word, so the earlier value stays.
    EXPECT_EQ(settings.letterSpace, 3);
}

TEST_F(ParameterFileTest, DamagedSpeedAndFactorNeverReachTheDivisions) {
    for (std::int16_t speed : {0, -40}) {
        // A complete file whose sixth word, the timing factor, is 0, with a speed of 0 or less.
        // The dot unit is the factor divided by the speed, so both need a lower bound; 100 / 10
        // still gives 10.
        std::vector<std::int16_t> words = {360, speed, 800, 3, 180, 0};
        words.resize(29, 0);
        appendString(words, ".,");
        appendDefaultLessons(words);
        writeWords(parameterFileName, words);
        loadParameters();
        recomputeDotUnit();
        EXPECT_GE(settings.speedCpm, 10);
        EXPECT_GE(settings.timingFactor, 100);
        EXPECT_GT(settings.dotUnit, 0);
    }
}

TEST_F(ParameterFileTest, ValuesBeyondTheEditorsAreHeldToTheirRanges) {
    const struct {
        std::int16_t Settings::*field;
        std::int16_t stored, loaded;
    } cases[] = {
        {&Settings::dashWeight, 20, 50},     {&Settings::dashWeight, 999, 200},
        {&Settings::textColor, 16, 15},      {&Settings::textColor, -1, 0},
        {&Settings::infoBackColor, 8, 7},    {&Settings::textBackColor, 300, 7},
        {&Settings::letterSpace, 2, 2},      {&Settings::digitGroupLimit, 13, 12},
        {&Settings::keyerDashMax, 999, 999},  // the keyer windows keep only their order
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        applyStartDefaults();
        settings.*c.field = c.stored;
        saveParameters();
        // Puts the default back, so that the value checked can only come from the file.
        applyStartDefaults();
        loadParameters();
        EXPECT_EQ(fileStatus, 0);
        EXPECT_EQ(settings.*c.field, c.loaded);
    }
}

TEST_F(ParameterFileTest, HugeLessonCountIsBoundedByTheFile) {
    std::vector<std::int16_t> words = {360};
    words.resize(29, 1);
    appendString(words, ".");
    // The count promises 32767 characters, but only A and B follow. Reading stops at the end of
    // the file with error 100 and keeps the two it got.
    words.push_back(32767);
    words.insert(words.end(), {'A', 'B'});
    writeWords(parameterFileName, words);
    m.typeKeys(" ");
    loadParameters();
    EXPECT_EQ(fileStatus, 100);
    EXPECT_EQ(lessonTable[1], "AB");
}

TEST_F(ParameterFileTest, ReadOnlyDirectoryRefusesTheSaveAndKeepsTheOldFile) {
    saveParameters();
    const auto before = readWords(parameterFileName);
    // The file must exist before its directory is closed to writing. The save then runs
    // unprivileged, because root is not held back by permission bits.
    ASSERT_EQ(chmod(".", 0555), 0);
    ASSERT_EQ(chmod(parameterFileName, 0444), 0);
    const int status = runUnprivileged([this] {
        settings.speedCpm = 200;
        m.typeKeys(" ");
        saveParameters();
        return fileStatus;
    });
    // The directory is opened again before the asserts, since a failed one leaves the test at
    // once. The file itself stays at 0444 for the load below.
    chmod(".", 0755);
    ASSERT_NE(status, -1);
    EXPECT_EQ(status, 5);
    EXPECT_EQ(readWords(parameterFileName), before);
    const int loadStatus = runUnprivileged([this] {
        m.typeKeys(" ");
        loadParameters();
        return fileStatus;
    });
    EXPECT_EQ(loadStatus, 5);  // opening for reading and writing is refused too
}

// Only a regular file is read: a FIFO would hang the start, a device feed it without end.
TEST_F(ParameterFileTest, ANameThatIsNoRegularFileIsRefusedLikeAProtectedFile) {
    const struct {
        const char* what;
        int (*make)();
    } cases[] = {
        {"FIFO", [] { return mkfifo(parameterFileName, 0644); }},
        {"directory", [] { return mkdir(parameterFileName, 0755); }},
        {"link to /dev/zero", [] { return symlink("/dev/zero", parameterFileName); }},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.make(), 0) << c.what;
        const Settings before = settings;
        m.typeKeys(" ");
        loadParameters();
        EXPECT_EQ(fileStatus, 5) << c.what;
        EXPECT_TRUE(screenContains("Dos ERROR Nr.: 5  -  Zugriff verweigert")) << c.what;
        EXPECT_EQ(settings.speedCpm, before.speedCpm) << c.what;
        EXPECT_FALSE(m.keysPending()) << c.what;
        // unlink() removes the FIFO or the link itself, rmdir() the directory; calling both frees
        // the name for the next case, whichever kind it was.
        unlink(parameterFileName);
        rmdir(parameterFileName);
    }
}

TEST_F(ParameterFileTest, SavingIntoARemovedWorkingDirectoryIsPathNotFound) {
    ASSERT_EQ(mkdir("gone", 0755), 0);
    ASSERT_EQ(chdir("gone"), 0);
    // The process now stands in a directory that has been removed, so no file can be created
    // there.
    ASSERT_EQ(rmdir("../gone"), 0);
    m.typeKeys(" ");
    saveParameters();
    const int status = fileStatus;
    // Returns to the existing folder before the checks, with the status already copied, so that
    // the test does not end in the removed directory.
    ASSERT_EQ(chdir(tempDir.c_str()), 0);
    EXPECT_EQ(status, 3);
    EXPECT_TRUE(screenContains("Dos ERROR Nr.: 3  -  Path not found"));
}
