/*
 * Drives the lesson editor with keys queued in advance, then checks what it stored in lessonTable
 * or in settings.punctuationSet and what it drew. In a script the first key picks a list entry,
 * the following ones fill its input line, and a last Esc leaves the list, without which the editor
 * would go on waiting for keys. Screens are caught by a hook that runs as the clock advances, so
 * the times given to the keys decide which picture is seen.
 */
#include "practice/lesson_editor.h"

#include <gtest/gtest.h>

#include "base/program_state.h"
#include "base/screen_frame.h"
#include "base/settings.h"
#include "platform/keyboard.h"
#include "platform/text_console.h"
#include "support/program_fixture.h"

class LessonEditorTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        drawScreenFrame();
    }
};

TEST_F(LessonEditorTest, LessonEntries) {
    // The sixth character closes the entry without Enter, so "1abcdef" needs only the list's Esc
    // after it. Letters are stored in capitals, but the umlaut keeps its code 0x84. That literal
    // is split because "\x841" would be read as one longer hex escape.
    const struct {
        const char* name;
        const char* keys;  // Esc in the list follows
        int lesson;
        const char* expected;
    } cases[] = {
        {"six characters end by themselves", "1abcdef", 1, "ABCDEF"},
        {"Esc gives the old characters back", "1ab\x1b", 1, "ANRGW"},
        {"Backspace on empty does not count", "2\b\b\babcdef", 2, "ABCDEF"},
        {"Backspace removes the last character", "3ab\bc\r", 3, "AC"},
        {"Enter at once leaves it empty", "4\r", 4, ""},
        {"any character is taken", "9ä1.z\r", 9,
         "\x84"
         "1.Z"},
        {"other list keys only redraw", "xb5x\r", 5, "X"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases overwrite lessons, and the Esc case needs the default ANRGW to come back
        // to.
        loadDefaultLessons();
        // A marker value: the editor must leave lastKey as it found it, which is checked after the
        // run.
        lastKey = 'Q';
        m.typeText(c.keys);
        m.typeKeys("\x1b");
        run(runLessonEditor);
        // A key left over would mean that the editor returned before the closing Esc.
        EXPECT_FALSE(m.keysPending());
        EXPECT_EQ(lessonTable[c.lesson].str(), c.expected);
        EXPECT_EQ(lastKey, 'Q');
        EXPECT_EQ(workText(6 + c.lesson), "");  // the window is left empty
    }
}

TEST_F(LessonEditorTest, ExtendedKeysAreNotTyped) {
    m.typeKeys("6");
    m.pressExtended(scanF1);  // 0 and 59, the code of ";"
    m.typeKeys("ab\r\x1b");
    run(runLessonEditor);
    // If the second half of the F1 key were taken as a character, the lesson would read ";AB".
    EXPECT_EQ(lessonTable[6].str(), "AB");
}

TEST_F(LessonEditorTest, ListAndLessonScreens) {
    // Emptied so that the list has to show an entry with nothing between its parentheses.
    lessonTable[4] = "";
    std::string list, entry;
    // Each dump replaces the one before, so each string ends up with the last screen of its time
    // span. The pause before the keys at 2000 leaves the entry line with AB still visible; Enter
    // then closes it.
    m.onTimeAdvanced = [&](std::int64_t now) {
        if (now < 2000)
            list = screenDump();
        else
            entry = screenDump();
    };
    m.typeKeys("3ab", 1000);
    m.typeKeys("\r\x1b", 2000);
    run(runLessonEditor);
    const struct {
        const std::string& screen;
        const char* line;
    } expected[] = {
        {list, "                        ┌────────────────────┐\n"},
        {list, "                        │   change lesson    │\n"},
        {list, "                       1. lesson  1    (ANRGW)\n"},
        {list, "                       4. lesson  4    ()\n"},
        {list, "                       9. lesson  9    (19380)\n"},
        {list, "                       0. punctuation     (.,/?(=-_\"';:)\n"},
        {list, "                       Esc\n"},
        {list, "                       Choise the lesson to change!\n"},
        {entry, "    Lesson 3 :  LFZC\n"},
        {entry, "    Input the new letters (max. 6 letters): AB\n"},
        {entry, "    ESC - break without change\n"},
    };
    // Looks for each line anywhere in the dump, so the order of the lines is not checked.
    for (const auto& e : expected) {
        EXPECT_NE(e.screen.find(e.line), std::string::npos) << e.line << e.screen;
    }
    EXPECT_EQ(lessonTable[3].str(), "AB");
}

TEST_F(LessonEditorTest, PunctuationSet) {
    const struct {
        const char* name;
        const char* keys;  // Esc in the list follows
        const char* expected;
    } cases[] = {
        // The twenty-first key finds the list again, which only redraws: the set ends at 20.
        {"ends with the twentieth", "0abcdefghij0123456789x", "ABCDEFGHIJ0123456789"},
        {"Esc keeps the old set", "0?!\x1b", ".,/?(=-_\"';:"},
        {"Backspace", "0\b.,\b?\r", ".?"},
        {"Enter at once leaves it empty", "0\r", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, since the Esc case expects this set to survive and the others
        // replace it.
        settings.punctuationSet = ".,/?(=-_\"';:";
        m.typeKeys(c.keys);
        m.typeKeys("\x1b");
        run(runLessonEditor);
        EXPECT_FALSE(m.keysPending());
        EXPECT_EQ(settings.punctuationSet.str(), c.expected);
    }
}

TEST_F(LessonEditorTest, PunctuationScreen) {
    std::string shown;
    // Keeps only the latest screen. The one that counts is drawn after the Backspace at 1000 has
    // removed the "/" and before Enter at 2000 ends the input, so it shows ".,".
    m.onTimeAdvanced = [&](std::int64_t) { shown = screenDump(); };
    m.typeKeys("0.,/", 0);
    m.typeKeys("\b", 1000);
    m.typeKeys("\r\x1b", 2000);
    run(runLessonEditor);
    for (const char* line : {
             "                              PUNCTUATION\n",
             "                            Posible punctuation:\n",
             "                           . : .-.-.-     - : -....-\n",
             "                           / : -..-.      \" : .-..-.\n",
             "                           = : -...-      _ : ..--.-\n",
             "    Punctuation setting in this time: .,/?(=-_\"';:\n",
             "    Please input the new punctuation           :      .,\n",
             "    Esc - Exit without changing\n",
         }) {
        EXPECT_NE(shown.find(line), std::string::npos) << line << shown;
    }
    EXPECT_EQ(settings.punctuationSet.str(), ".,");
}
