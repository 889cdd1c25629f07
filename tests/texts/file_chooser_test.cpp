/*
 * Runs chooseFile() against real files and a scripted keyboard. A test creates files, sets
 * fileMask and queues its keys, with the key that ends the list last, before it makes the call,
 * because the call reads the whole script before it returns. The outcome is then read from the
 * shared fileStatus, fileName and lastKey and from the screen. The current name stands on row 12,
 * earlier names end on row 11 and later names begin on row 13, so the expected rows follow from
 * the position the keys should reach.
 */
#include "texts/file_chooser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/program_state.h"
#include "base/screen_frame.h"
#include "base/settings.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/nearest.h"
#include "support/program_fixture.h"
#include "text_files_test.h"

class FileChooserTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        drawScreenFrame();
        // A status left by an earlier run must not pass for the result of this one.
        fileStatus = 0;
    }
    // The names shown in rows first..last of the list (columns 7 to 18), trailing blanks cut.
    std::vector<std::string> listRows(int first, int last) const {
        std::vector<std::string> rows;
        // Both ends are included. substr() counts from 0, so offset 6 is column 7.
        for (int row = first; row <= last; ++row)
            rows.push_back(trimRight(workRow(row).substr(6, 12)));
        return rows;
    }
    // The two-digit number makes text order equal number order: f02 sorts before f10, where f2
    // would sort after it.
    void makeNumberedFiles(int count) {
        for (int i = 1; i <= count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "f%02d.txt", i);
            writeWholeFile(name, "x\n");
        }
    }
};

// An empty list row trimmed by listRows() is "", so n of these stand for n unused rows.
std::vector<std::string> blanks(int n) {
    return std::vector<std::string>(n, "");
}

// A key as the script types it: an ordinary character, or 0 and a scan code.
struct ScriptKey {
    int code;
    // Decides what code means. The number 79 is the letter O as an ordinary key but End as a scan
    // code, so both fields are needed to tell the two apart.
    bool extended;
};

// With a single name there is nowhere to move, so after all seven keys Enter must still find it on
// row 12 with blank rows on both sides.
TEST_F(FileChooserTest, MovementKeysWithOneFile) {
    writeWholeFile("only.txt", "x\n");
    fileMask = "*.*";
    for (const ScriptKey key : {ScriptKey{scanDown, true},
                                {scanPgDn, true},
                                {scanEnd, true},
                                {scanUp, true},
                                {scanPgUp, true},
                                {scanHome, true},
                                {'O', false}}) {
        key.extended ? m.pressExtended(key.code) : m.pressKey(key.code);
    }
    m.pressKey(keyEnter);
    chooseFile();
    EXPECT_EQ(fileStatus, 0);
    EXPECT_EQ(fileName, "only.txt");
    // The name field is 12 columns wide: "only.txt" takes 8, then come 4 blanks of padding and the
    // space before the closing arrow.
    EXPECT_EQ(workText(12, 2), "===> only.txt     <===");
    EXPECT_EQ(listRows(2, 11), blanks(10));
    EXPECT_EQ(listRows(13, 22), blanks(10));
}

TEST_F(FileChooserTest, ScrollingThroughTwentyFiveFiles) {
    makeNumberedFiles(25);
    const auto names = [](int first, int last) {
        std::vector<std::string> v;
        for (int i = first; i <= last; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "f%02d.txt", i);
            v.push_back(name);
        }
        return v;
    };
    const auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // A page is ten names, held at both ends: PgDn goes from f01 to f11 and f21, and a third one
    // stops at f25. End then PgUp gives 25 - 10 = f15, and PgUp from f02 stops at f01.
    const struct {
        const char* what;
        std::vector<ScriptKey> keys;
        std::string current;
        // Filled from the bottom: with f02 current, f01 is on row 11 and the nine rows over it are
        // blank.
        std::vector<std::string> above;  // rows 2..11
        // Filled from the top: with f21 current, f22 to f25 take rows 13 to 16 and six blanks
        // follow.
        std::vector<std::string> below;  // rows 13..22
    } cases[] = {
        {"start", {}, "f01.txt", blanks(10), names(2, 11)},
        {"PgDn", {{scanPgDn, true}}, "f11.txt", names(1, 10), names(12, 21)},
        {"PgDn twice",
         {{scanPgDn, true}, {scanPgDn, true}},
         "f21.txt",
         names(11, 20),
         join(names(22, 25), blanks(6))},
        {"PgDn three times stops at the last",
         {{scanPgDn, true}, {scanPgDn, true}, {scanPgDn, true}},
         "f25.txt",
         names(15, 24),
         blanks(10)},
        {"End", {{scanEnd, true}}, "f25.txt", names(15, 24), blanks(10)},
        {"the letter O acts as End", {{'O', false}}, "f25.txt", names(15, 24), blanks(10)},
        {"End then Home", {{scanEnd, true}, {scanHome, true}}, "f01.txt", blanks(10), names(2, 11)},
        {"the letter G acts as Home",
         {{scanEnd, true}, {'G', false}},
         "f01.txt",
         blanks(10),
         names(2, 11)},
        {"Down Down Up",
         {{scanDown, true}, {scanDown, true}, {scanUp, true}},
         "f02.txt",
         join(blanks(9), names(1, 1)),
         names(3, 12)},
        {"Up at the top", {{scanUp, true}}, "f01.txt", blanks(10), names(2, 11)},
        {"End PgUp", {{scanEnd, true}, {scanPgUp, true}}, "f15.txt", names(5, 14), names(16, 25)},
        {"PgUp near the top",
         {{scanDown, true}, {scanPgUp, true}},
         "f01.txt",
         blanks(10),
         names(2, 11)},
        {"P, H, Q and I are no movement keys",
         {{'P', false}, {'Q', false}, {'H', false}, {'I', false}},
         "f01.txt",
         blanks(10),
         names(2, 11)},
    };
    // A call starts again at the first name. If the position were carried over, "PgDn twice" would
    // start from f11 and end at f25 instead of f21.
    for (const auto& c : cases) {
        fileStatus = 0;
        for (const ScriptKey key : c.keys)
            key.extended ? m.pressExtended(key.code) : m.pressKey(key.code);
        m.pressKey(keyEnter);
        fileMask = "*.txt";
        chooseFile();
        EXPECT_EQ(fileStatus, 0) << c.what;
        EXPECT_EQ(fileName, c.current) << c.what;
        EXPECT_EQ(trimRight(workRow(12).substr(6, 12)), c.current) << c.what;
        EXPECT_EQ(listRows(2, 11), c.above) << c.what;
        EXPECT_EQ(listRows(13, 22), c.below) << c.what;
    }
}

// The function keys and their ordinary-character twins change the settings and show them on
// the status line.
TEST_F(FileChooserTest, FunctionKeysAndTheirCharacterTwins) {
    writeWholeFile("a.txt", "x\n");
    const struct {
        // A twin is the character whose code equals the function key's scan code: ';' is 59 like
        // F1, '<' is 60 like F2, and 'h' is 104 like Alt-F1.
        ScriptKey key;
        // A pointer to member lets one table drive and check different settings.
        std::int16_t Settings::*field;
        std::int16_t before;
        // Speed and its step change by 5, tone by 10 and letter space by 1. Where this equals the
        // value before, the setting is at its limit: 300, 90, 1500 and 3.
        std::int16_t after;
        const char* status;  // part of the status line afterwards
    } cases[] = {
        {{scanF1, true}, &Settings::speedCpm, 60, 55, "speed: 55+"},
        {{';', false}, &Settings::speedCpm, 60, 55, "speed: 55+"},
        {{'<', false}, &Settings::speedCpm, 300, 300, "speed: 300+"},
        {{scanF2, true}, &Settings::speedCpm, 60, 65, "speed: 65+"},
        {{'h', false}, &Settings::speedStep, 10, 5, "+ 5"},
        {{'i', false}, &Settings::speedStep, 90, 90, "+90"},
        {{scanAltF2, true}, &Settings::speedStep, 0, 5, "+ 5"},
        {{'=', false}, &Settings::toneHz, 800, 790, "tone: 790"},
        {{'>', false}, &Settings::toneHz, 1500, 1500, "tone: 1500"},
        {{'?', false}, &Settings::letterSpace, 3, 3, "space: 3"},
        {{'@', false}, &Settings::letterSpace, 3, 4, "space: 4"},
        {{scanF5, true}, &Settings::letterSpace, 5, 4, "space: 4"},
    };
    for (const auto& c : cases) {
        settings.*c.field = c.before;
        // The field was written directly, so dotUnit must be brought into line with the speed
        // before the chooser starts.
        recomputeDotUnit();
        c.key.extended ? m.pressExtended(c.key.code) : m.pressKey(c.key.code);
        m.pressKey(keyEnter);
        fileMask = "*.*";
        chooseFile();
        EXPECT_EQ(settings.*c.field, c.after) << c.key.code;
        EXPECT_NE(screenRow(1).find(c.status), std::string::npos) << c.key.code << "\n"
                                                                  << screenRow(1);
        // A speed key has to update dotUnit along with speedCpm, or sending would keep the old
        // tempo.
        EXPECT_EQ(settings.dotUnit, nearest(double(settings.timingFactor) / settings.speedCpm));
    }
    // F7 to F10 are not the chooser's keys.
    const Settings before = settings;
    // The mask is still "*.*" from the loop, so Enter can end this call.
    for (const int scan : {scanF7, scanF8, scanF9, scanF10}) m.pressExtended(scan);
    m.pressKey(keyEnter);
    chooseFile();
    EXPECT_EQ(settings.groupCharCount, before.groupCharCount);
    EXPECT_EQ(settings.digitGroups, before.digitGroups);
    EXPECT_EQ(settings.fiveGroups, before.fiveGroups);
}

TEST_F(FileChooserTest, EscLeavesWithStatusOne) {
    writeWholeFile("a.txt", "x\n");
    fileMask = "*.*";
    m.pressExtended(scanDown);
    m.pressKey(keyEsc);
    chooseFile();
    EXPECT_EQ(fileStatus, 1);
    EXPECT_EQ(lastKey, keyEsc);
}

// The caller sees the same result as after Esc, status 1 and lastKey Esc, although the key pressed
// at the message was x.
TEST_F(FileChooserTest, NothingMatching) {
    writeWholeFile("a.txt", "x\n");
    mkdir("dir.klr", 0755);                // directories are not listed
    writeWholeFile(".hidden.klr", "x\n");  // nor hidden files
    fileMask = "*.klr";
    m.typeKeys("x");
    chooseFile();
    EXPECT_EQ(fileStatus, 1);
    EXPECT_EQ(lastKey, keyEsc);
    EXPECT_EQ(workText(5), "   No files found!");
    EXPECT_EQ(workText(22), "    Press any key!");
    EXPECT_FALSE(m.keysPending());
}

TEST_F(FileChooserTest, HelpAndRealPath) {
    writeWholeFile("a.txt", "x\n");
    fileMask = "*.klr";
    // The one name that matches "*.klr", so that Enter has something to take.
    writeWholeFile("Lesson.KLR", "x\n");
    m.pressKey(keyEnter);
    chooseFile();
    EXPECT_TRUE(showsPath(workText(6, 35), expandPath("*.klr")));
    EXPECT_EQ(workText(10, 35), "▲         scroll up");
    EXPECT_EQ(workText(11, 35), "▼         scroll down");
    EXPECT_EQ(workText(13, 35), "Bild▲     scroll up fast");
    EXPECT_EQ(workText(14, 35), "Bild▼     scroll down fast");
    EXPECT_EQ(workText(16, 35), "»Enter«   Take this file");
    EXPECT_EQ(workText(22, 35), "ESC - EXIT without load a text.");
}

// Patterns match regardless of case, in sorted order, names kept as stored and whole, shown
// cut to 12 columns; the two spaces after the verifier's pattern do not change the search.
TEST_F(FileChooserTest, MatchingSortingAndLongNames) {
    writeWholeFile("b.klr", "x\n");
    writeWholeFile("A.KLR", "x\n");
    writeWholeFile("c.txt", "x\n");
    writeWholeFile("a_very_long_name.klr", "x\n");
    writeWholeFile("Grüße.klr", "x\n");
    // Matching ignores case but sorting goes by character code, so "A" and "G" come before "a" and
    // "b".
    const struct {
        const char* mask;
        std::vector<std::string> shown;
        int downs;
        const char* taken;
    } cases[] = {
        {"*.klr", {"A.KLR", "Grüße.klr", "a_very_long_", "b.klr"}, 2, "a_very_long_name.klr"},
        {"*.KLR", {"A.KLR", "Grüße.klr", "a_very_long_", "b.klr"}, 1, "Grüße.klr"},
        {"*.*  ", {"A.KLR", "Grüße.klr", "a_very_long_", "b.klr", "c.txt"}, 4, "c.txt"},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < c.downs; ++i) m.pressExtended(scanDown);
        // Home must undo the first run of Down keys. Otherwise the second run would end too far
        // down the list.
        m.pressExtended(scanHome);
        for (int i = 0; i < c.downs; ++i) m.pressExtended(scanDown);
        m.pressKey(keyEnter);
        fileMask = c.mask;
        fileStatus = 0;
        chooseFile();
        EXPECT_EQ(fileName, c.taken) << c.mask;
        // The first name has moved up by one row per Down: with 2 downs and 4 names the list
        // covers rows 10 to 13.
        std::vector<std::string> shown =
            listRows(12 - c.downs, 11 - c.downs + static_cast<int>(c.shown.size()));
        EXPECT_EQ(shown, c.shown) << c.mask;
    }
}

// More matches than the list holds: the first names of the sorted order, whatever order the
// directory gives them in.
TEST_F(FileChooserTest, MoreFilesThanTheListHolds) {
    // Written in descending order, so that taking names as they are found would be likely to give
    // a different set. The four-digit numbers keep text order equal to number order.
    for (int i = 599; i >= 0; --i) writeWholeFile("n" + std::to_string(1000 + i), "");
    const std::vector<std::string> names = findFiles("*.*", fileListSlots);
    // Stops here if the count is wrong, since front() and back() need a vector that is not empty.
    // The names have no dot, so "*.*" must match those too.
    ASSERT_EQ(names.size(), std::size_t(fileListSlots));
    EXPECT_EQ(names.front(), "n1000");
    EXPECT_EQ(names.back(), "n" + std::to_string(1000 + fileListSlots - 1));
    m.pressExtended(scanEnd);
    m.pressKey(keyEnter);
    fileMask = "*.*";
    chooseFile();
    EXPECT_EQ(fileName, names.back());
}

// A name may hold any byte but "/": line feed, carriage return, backspace and bell used to act
// on the screen and leave pieces of the name under the list.
TEST_F(FileChooserTest, ControlBytesInNamesShowAsTheirGlyphs) {
    // In code page 437 the bytes 10, 13, 8 and 7 have the glyphs ◙, ♪, ◘ and •.
    writeWholeFile("a\nzz.klr", "x\n");
    writeWholeFile("b\rc\bd\ae.klr", "x\n");
    m.pressKey(keyEnter);
    fileMask = "*.klr";
    chooseFile();
    EXPECT_EQ(fileName, "a\nzz.klr");
    EXPECT_EQ(workText(12, 2), "===> a◙zz.klr     <===");
    // rfind() with position 0 asks whether the row starts with this text. The name is 11
    // characters long, so one blank of its 12 columns follows.
    EXPECT_EQ(workText(13, 7).rfind("b♪c◘d•e.klr ", 0), 0u) << workText(13, 7);
    // A line feed that moved the cursor would put "zz.klr" on a lower row, so it may appear on row
    // 12 alone.
    for (int row = 1; row <= 23; ++row) {
        const bool listed = row == 12;
        EXPECT_EQ(workRow(row).find("zz.klr") != std::string::npos, listed) << row;
    }
}
