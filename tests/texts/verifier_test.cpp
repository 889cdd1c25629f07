/*
 * Checks the copy verifier from the inside out. countCopyErrors() compares two streams of
 * characters and verdictLine() turns the count into a sentence; both are tested without a screen.
 * verifyCopy() joins them: it has the user choose a code file and then the copy, and shows the
 * verdict. Its scripts therefore need one choice for each list and a closing key, and a choice
 * that fails or is left ends the run without a verdict.
 */
#include "texts/verifier.h"

#include <gtest/gtest.h>

#include <string>

#include "base/program_state.h"
#include "base/screen_frame.h"
#include "base/settings.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/text_console.h"
#include "support/program_fixture.h"
#include "text_files_test.h"
#include "texts/code_file.h"

// 60 letters, no two neighbours equal.
std::string sixtyLetters() {
    std::string s;
    // The alphabet twice and then A to H. Because neighbours differ, a shift by one place makes
    // every position wrong.
    for (int i = 0; i < 60; ++i) s.push_back(static_cast<char>('A' + i % 26));
    return s;
}

TEST(CopyComparison, CountsMismatchesAndForgivesALeftOutSpace) {
    const std::string sixty = sixtyLetters();
    // The expected count is 30 for an empty copy: the letters count as missing and the seven
    // spaces do not.
    const std::string thirty = "THE QUICK BROWN FOX JUMPS OVER MY DOG";  // 30 letters
    // Positions are compared in step, so one letter left out inside a word spoils the rest:
    // "QUICK" against "QUCK" gives I/C, C/K and a missing K, 3 errors. A space in the code is
    // skipped when the next two code characters equal the current two of the copy. "ABC DEF"
    // against "ABCDEF" passes that way, but in "A BC" against "ABX" the C and X differ, so all
    // three places count.
    const struct {
        const char* what;
        std::string code;
        std::string copy;
        // With the first of 60 letters gone, 59 places differ and one letter is missing, which
        // makes 60. An extra letter in front gives 60 differences and one letter too many, which
        // makes 61.
        int errors;
    } cases[] = {
        {"identical", "CQ CQ DE DL1ABC", "CQ CQ DE DL1ABC", 0},
        {"one wrong letter", "CQ CQ DE DL1ABC", "CQ CX DE DL1ABC", 1},
        {"small letters", "ABC DEF", "abc def", 6},
        {"left-out space", "ABC DEF", "ABCDEF", 0},
        {"two spaces", "ABC DEF", "ABC  DEF", 4},
        {"lines joined without a space", "ABCDEF", "ABC DEF", 4},
        {"copy broken where the code has spaces", "ABC DEF GHI", "ABCDEFGHI", 0},
        {"a space is left out only when the next two agree", "A BC", "ABX", 3},
        {"left-out letter before a space", "THE QUICK", "TH QUICK", 1},
        {"left-out letter inside a word", "QUICK", "QUCK", 3},
        {"first of 60 letters left out", sixty, sixty.substr(1), 60},
        {"an extra letter before 60", sixty, "Z" + sixty, 61},
        {"empty copy", thirty, "", 30},
        {"both empty", "", "", 0},
        {"a full stream", std::string(1200, 'E'), std::string(1200, 'E'), 0},
        {"a full stream against nothing", std::string(1200, 'E'), "", 1200},
        {"a space at the very end", std::string(1199, 'E') + " ", std::string(1199, 'E') + "X", 1},
        {"the look-ahead past the end", std::string(1198, 'E') + " X", std::string(1198, 'E') + "X",
         0},
    };
    for (const auto& c : cases) EXPECT_EQ(countCopyErrors(c.code, c.copy), c.errors) << c.what;
}

TEST(CopyComparison, Verdicts) {
    // Takes both sides of each limit: 0, 1 to 2, 3 to 4, 5 to 10, 11 to 50, and 51 upwards.
    const struct {
        int errors;
        const char* line;
    } cases[] = {
        {0, "Super!!! There is all right!"},
        {1, "Very good! There is only 1 errors in your text!"},
        {2, "Very good! There is only 2 errors in your text!"},
        {3, "Good! There is 3 errors in your text!"},
        {4, "Good! There is 4 errors in your text!"},
        {5, "There is 5 errors in the text! Please repeat this lesson!"},
        {10, "There is 10 errors in the text! Please repeat this lesson!"},
        {11, "There is 11 errors in your text! Try again, try again, try again!"},
        {50, "There is 50 errors in your text! Try again, try again, try again!"},
        {51, "?? There is 51 errors!!! I think it's the wrong text - check it???"},
        {1200, "?? There is 1200 errors!!! I think it's the wrong text - check it???"},
    };
    for (const auto& c : cases) EXPECT_EQ(verdictLine(c.errors), c.line) << c.errors;
}

class VerifierTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        drawScreenFrame();
    }
    void writeCode(const std::vector<std::string>& lines, std::int16_t speed = 90) {
        CodeFile code;
        code.dotUnit = 13;
        code.speedCpm = speed;
        code.letterSpace = 5;
        code.speedStep = 10;
        for (std::size_t i = 0; i < lines.size(); ++i) code.lines[i + 1] = lines[i];
        writeCodeFile("lesson.COD", code);
        ASSERT_EQ(takeDiskError(), 0);
    }
};

// The code file is chosen first, then the copy ("a_copy.txt" sorts before "lesson.COD").
TEST_F(VerifierTest, ComparesTheCopyWithTheCodeFileAndShowsTheVerdict) {
    // Small letters would count as errors in countCopyErrors(), yet this text must match a copy in
    // capitals. The two errors expected are D against T in the first line and C against X in the
    // second.
    writeCode({"Hello world", "CQ DE DL1ABC"});
    writeWholeFile("a_copy.txt", "HELLO WORLT\r\nCQ DE DL1ABX\r\n");
    const Settings before = settings;
    m.pressKey(keyEnter);  // lesson.COD
    m.pressKey(keyEnter);  // a_copy.txt
    // Answers "Press any key!" under the verdict.
    m.typeKeys("x");
    verifyCopy();
    EXPECT_EQ(fileStatus, 0);
    EXPECT_EQ(workText(2, 22), "┌───────────────────────────────────┐");
    EXPECT_EQ(workText(3, 22), "│   E R R O R   C H E C K I N G     │");
    EXPECT_EQ(workText(8, 2), "Very good! There is only 2 errors in your text!");
    EXPECT_EQ(workText(22, 2), "Press any key!");
    EXPECT_EQ(lastKey, 'x');
    // The buffer ends up holding the copy, not the text of the code file.
    EXPECT_EQ(textBuffer[1], "HELLO WORLT");
    // The code file brings its own speed, letter space and step, and verifying must not leave them
    // in the user's settings.
    EXPECT_EQ(settings.speedCpm, before.speedCpm);
    EXPECT_EQ(settings.letterSpace, before.letterSpace);
    EXPECT_EQ(settings.speedStep, before.speedStep);
}

TEST_F(VerifierTest, PromptsWhileChoosing) {
    writeCode({"ABC"});
    m.pressKey(keyEnter);
    m.pressKey(keyEsc);  // leave the second chooser
    verifyCopy();
    EXPECT_EQ(fileStatus, 1);
    EXPECT_EQ(workText(3, 33), "│      V E R I F Y  -  T E X T        │");
    EXPECT_EQ(workText(8, 35), "");
    EXPECT_EQ(workText(19, 35), "And now the text to verify!");
    // Row 19 of the work area is row 20 of the whole screen, and at() takes the column first.
    EXPECT_TRUE(blinkOf(screen().at(35, 20).attribute));
    // The second pattern is shorter than "*.cod": nothing of the first is left.
    EXPECT_TRUE(showsPath(workText(6, 35), expandPath("*.*")));
}

// Nothing to verify against: no verdict is shown.
TEST_F(VerifierTest, EndsWithoutAVerdictWhenTheCodeFileIsMissingOrDamaged) {
    // Answers the message of the first chooser. The run ends there, without a second list for the
    // copy.
    m.typeKeys("x");  // no "*.cod" file: "No files found!"
    verifyCopy();
    EXPECT_EQ(fileStatus, 1);
    EXPECT_TRUE(screenContains("No files found!"));

    // Five words are ten bytes, so reading runs past the end of the file and the status must say
    // so.
    writeWords("lesson.COD", {13, 90, 5, 10, 3});  // ends early
    m.pressKey(keyEnter);
    // One key is enough here: after the report verifyCopy() returns without the repeat prompt that
    // loadTextFile() gives.
    m.typeKeys("x");  // the error report
    verifyCopy();
    EXPECT_EQ(fileStatus, dosReadPastEnd);
    EXPECT_FALSE(screenContains("errors"));
    EXPECT_FALSE(m.keysPending());
}
