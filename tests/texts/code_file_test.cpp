/*
 * Checks the coded text file: its character code, its names, its exact words on disk and what
 * reading makes of damaged files. coded() and codeWords() build the expected words apart from the
 * writer, so a test can compare a written file with them or spoil them and feed them to the
 * reader. Neither readCodeFile() nor writeCodeFile() is tested by a returned status; the outcome
 * is fetched with takeDiskError() after the call.
 */
#include "texts/code_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/program_state.h"
#include "base/settings.h"
#include "platform/files.h"
#include "support/program_fixture.h"
#include "text_files_test.h"

class CodeFileTest : public ProgramTest {};

// A character is stored as its square less codeOffset, so a space is 1024 - codeOffset. Case is
// not folded here; callers pass letters as they are expected in the file.
std::int16_t coded(int c) {
    return static_cast<std::int16_t>(c * c - codeOffset);
}

// A code file's words: the settings, then the lines (missing ones empty).
std::vector<std::int16_t> codeWords(std::vector<std::int16_t> settingsWords,
                                    const std::vector<std::string>& lines) {
    std::vector<std::int16_t> words = std::move(settingsWords);
    for (int i = 0; i < textBufferLines; ++i) {
        const std::string line = i < static_cast<int>(lines.size()) ? lines[i] : "";
        // Each line is its length and then one word a character, so an empty line still takes one
        // word. Four settings and fifteen empty lines make 19 words.
        words.push_back(static_cast<std::int16_t>(line.size()));
        // Without the unsigned cast, an umlaut above 127 could be negative and its square would be
        // a different word.
        for (const char c : line) words.push_back(coded(static_cast<unsigned char>(c)));
    }
    return words;
}

TEST(CodeCharacters, EveryCodeFitsASignedWordAndDecodesBack) {
    for (int c = firstCodedCharacter; c <= lastCodedCharacter; ++c) {
        // The wide type keeps the true value for the range check; narrowing first would make the
        // check pass for any number.
        const long word = long(c) * c - codeOffset;
        EXPECT_GE(word, INT16_MIN);
        EXPECT_LE(word, INT16_MAX);
        // Small letters come back as capitals; every other coded character, CP437 umlauts
        // included, comes back as itself.
        const int expected = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
        EXPECT_EQ(decodeCodeWord(codeCharacter(static_cast<unsigned char>(c))), expected) << c;
    }
    for (const int outside : {0, 9, 26, 29, 155, 200, 255})
        EXPECT_EQ(codeCharacter(outside), coded(' '));
    // No character gives -codeOffset - 1, as its square would have to be -1. The others are the
    // ends of the word range and squares of characters outside the code.
    for (const std::int16_t notCoded : {std::int16_t(-codeOffset - 1), std::int16_t(INT16_MIN),
                                        coded(29), coded(155), std::int16_t(INT16_MAX)}) {
        EXPECT_FALSE(decodeCodeWord(notCoded)) << notCoded;
    }
}

TEST(CodeCharacters, NamesAndTheExtensionTest) {
    const struct {
        const char* text;
        const char* code;
    } names[] = {
        {"TEXT1.KLR", "TEXT1.COD"},       {"LETTER", "LETTER.COD"}, {"brief.text", "brief.COD"},
        {"my.notes.txt", "my.notes.COD"}, {"qso.COD", "qso.COD"},
    };
    // Only the last extension is replaced, a name without one gains it, and a name already ending
    // in .COD stays as it is.
    for (const auto& n : names) EXPECT_EQ(codeFileName(n.text), n.code) << n.text;
    for (const char* yes : {"A.COD", "a.cod", "x.Cod", "my.notes.COD"})
        EXPECT_TRUE(hasCodeExtension(yes)) << yes;
    for (const char* no : {"ACOD", "A.CO", "A.CODE", "A.COD.txt", "A.", ""})
        EXPECT_FALSE(hasCodeExtension(no)) << no;
}

TEST_F(CodeFileTest, WritesTheLayoutAndReadsItBack) {
    const std::string withTabAnd200 = std::string("a\tb") + char(200) + "c";
    const struct {
        const char* what;
        std::vector<std::string> text;
        std::vector<std::string> stored;  // the lines as coded
        std::vector<std::string> decoded;
        // Words have two bytes, so the 14 characters of "Hello, world 1" give (19 + 14) * 2 = 66.
        std::size_t bytes;  // 19 words and one a character
    } cases[] = {
        {"mixed case", {"Hello, world 1"}, {"HELLO, WORLD 1"}, {"HELLO, WORLD 1"}, 66},
        {"tab and 200", {withTabAnd200}, {"A B C"}, {"A B C"}, 48},
        {"three lines",
         {"ONE", "TWO", "THREE"},
         {"ONE", "TWO", "THREE"},
         {"ONE", "TWO", "THREE"},
         60},
        {"umlauts stay", {"\x84\x94\x81 \x8E"}, {"\x84\x94\x81 \x8E"}, {"\x84\x94\x81 \x8E"}, 48},
        {"empty", {}, {}, {}, 38},
        {"a full line",
         {std::string(80, 'z')},
         {std::string(80, 'Z')},
         {std::string(80, 'Z')},
         198},
    };
    for (const auto& c : cases) {
        CodeFile code;
        code.dotUnit = 80;
        code.speedCpm = 75;
        code.letterSpace = 3;
        code.speedStep = 0;
        // The lines of a CodeFile count from 1, those of the test case from 0.
        for (std::size_t i = 0; i < c.text.size(); ++i) code.lines[i + 1] = c.text[i];
        writeCodeFile("TEXT.COD", code);
        ASSERT_EQ(takeDiskError(), 0) << c.what;
        EXPECT_EQ(fileWords("TEXT.COD"), codeWords({80, 75, 3, 0}, c.stored)) << c.what;
        EXPECT_EQ(readWholeFile("TEXT.COD").size(), c.bytes) << c.what;
        const CodeFile back = readCodeFile("TEXT.COD");
        EXPECT_EQ(takeDiskError(), 0) << c.what;
        // All lines are compared, so text left over beyond the stored lines would be noticed.
        for (int i = 1; i <= textBufferLines; ++i) {
            const std::string expected =
                i <= static_cast<int>(c.decoded.size()) ? c.decoded[i - 1] : "";
            EXPECT_EQ(back.lines[i], expected) << c.what << " line " << i;
        }
    }
}

// A damaged file gives an error for the report and never a speed of 0 or less.
TEST_F(CodeFileTest, DamagedFiles) {
    std::vector<std::int16_t> truncated = codeWords({80, 75, 3, 0}, {"ABC"});
    // Six words leave the four settings, the length 3 and a single character, so the line ends two
    // characters early.
    truncated.resize(6);
    std::vector<std::int16_t> oneLineLonger = codeWords({80, 75, 3, 0}, {});
    // Word 4 is the length of the first line, here one more than the 80 a line may hold.
    oneLineLonger[4] = 81;
    std::vector<std::int16_t> notCoded = codeWords({80, 75, 3, 0}, {"AB"});
    // Word 6 is the second character of the first line, after its length and the A.
    notCoded[6] = coded(20);
    const struct {
        const char* what;
        std::vector<std::int16_t> words;
        int error;
        std::int16_t speed, space, step;
    } cases[] = {
        {"truncated", truncated, dosReadPastEnd, 75, 3, 0},
        {"no settings", {80, 75}, dosReadPastEnd, 0, 0, 0},
        {"empty file", {}, dosReadPastEnd, 0, 0, 0},
        {"negative length", {80, 75, 3, 0, -1}, dosReadFault, 75, 3, 0},
        {"huge length", {80, 75, 3, 0, 32767, coded('A')}, dosReadFault, 75, 3, 0},
        {"length above 80", oneLineLonger, dosReadFault, 75, 3, 0},
        {"word outside the code", notCoded, dosReadFault, 75, 3, 0},
        {"negative word", {80, 75, 3, 0, 1, -30000}, dosReadFault, 75, 3, 0},
        {"speed 0", codeWords({80, 0, 3, 0}, {"A"}), 0, 10, 3, 0},
        {"negative speed and space", codeWords({80, -300, -4, -5}, {"A"}), 0, 10, 2, 0},
        {"huge settings", codeWords({80, 30000, 300, 900}, {"A"}), 0, 300, 25, 90},
    };
    // Settings out of range are pulled to the nearest limit without a disk error: a speed of -300
    // reads as 10 and 30000 as 300, a space of -4 as 2 and 300 as 25.
    for (const auto& c : cases) {
        writeWords("BAD.COD", c.words);
        const CodeFile code = readCodeFile("BAD.COD");
        EXPECT_EQ(takeDiskError(), c.error) << c.what;
        // A speed of 0 in the table marks files too short to hold all settings; for them only the
        // lower speed limit below is checked.
        if (c.speed != 0) {
            EXPECT_EQ(code.speedCpm, c.speed) << c.what;
            EXPECT_EQ(code.letterSpace, c.space) << c.what;
            EXPECT_EQ(code.speedStep, c.step) << c.what;
        }
        EXPECT_GE(code.speedCpm, minSpeedCpm) << c.what;
        for (int i = 1; i <= textBufferLines; ++i) EXPECT_LE(code.lines[i].size(), 80u);
    }
}

TEST_F(CodeFileTest, FilesThatCannotBeOpened) {
    readCodeFile("missing.COD");
    EXPECT_EQ(takeDiskError(), dosFileNotFound);
    // A missing directory must give a different error from a missing file.
    writeCodeFile("no/such/dir/x.COD", CodeFile{});
    EXPECT_EQ(takeDiskError(), dosPathNotFound);
}
