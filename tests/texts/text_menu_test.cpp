/*
 * Runs runTextMenu() from scripted keys, first for its screens and then for the roads that send a
 * text. The menu returns after Esc, so each script ends with that key, and on return lastKey is a
 * blank. Titles and messages are overdrawn before the call returns, so a hook on the advancing
 * clock looks at the screen while the menu runs. The sending tests compare two things, the Morse
 * that was keyed and whether the text was ever visible.
 */
#include "texts/text_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "base/program_state.h"
#include "base/screen_frame.h"
#include "platform/files.h"
#include "platform/installation.h"
#include "platform/keyboard.h"
#include "support/program_fixture.h"
#include "support/sending_support.h"
#include "text_files_test.h"
#include "texts/code_file.h"

class TextMenuTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        drawScreenFrame();
    }
};

TEST_F(TextMenuTest, ShowsTheMenuAndLeavesASpaceAfterEsc) {
    // Set so that the check after the call proves that the menu resets it.
    hiddenText = true;
    m.typeKeys("m7");            // the master key is a capital only
    m.pressExtended(scanRight);  // its scan code is 77, an "M": no choice either
    m.pressExtended(scanF1);
    m.pressKey(keyEsc);
    runTextMenu();
    EXPECT_EQ(lastKey, ' ');
    EXPECT_FALSE(hiddenText);
    EXPECT_FALSE(m.keysPending());
    EXPECT_EQ(masterMode, ' ');
    EXPECT_EQ(workText(2, 29), "┌───────────────────────┐");
    EXPECT_EQ(workText(3, 29), "│  T E X T  -  M E N U  │");
    EXPECT_EQ(workText(4, 29), "└───────────────────────┘");
    // The entry is 21 characters long and 55 blanks fill the row to column 80, so nothing may be
    // left to the right of it.
    EXPECT_EQ(workRow(8).substr(4), "1. Load any text file" + std::string(55, ' '));
    EXPECT_EQ(workText(9, 5), "2. Load normal text...(*.klr)");
    EXPECT_EQ(workRow(10).substr(4, 30), "3. Load QSO-text...   (*.qso) ");
    EXPECT_EQ(workRow(13).substr(4, 17), "4. Coding a text ");
    EXPECT_EQ(workText(14, 5), "5. Load a text with a code");
    EXPECT_EQ(workText(15, 5), "6. Verify your text with the code-text");
}

TEST_F(TextMenuTest, LoadTitlesAndNoFiles) {
    const struct {
        char key;
        int column;
        const char* title;
    } cases[] = {
        {'1', 37, "│   L O A D  -  T E X T   │"},
        {'2', 35, "│ L O A D  -  N O R M A L   T E X T │"},
        {'3', 35, "│  L O A D   Q S O  -  T E X T   │"},
        {'4', 34, "│  C O D I N G   A   T E X T    │"},
    };
    // The choosers need a name to list; with no match the message would come up in place of the
    // list.
    writeWholeFile("a.klr", "x\n");
    writeWholeFile("b.qso", "x\n");
    for (const auto& c : cases) {
        bool titleShown = false;
        m.onTimeAdvanced = [&](std::int64_t) {
            // Has to be caught while the chooser is open, since the menu draws over the title
            // afterwards.
            if (workText(3, c.column) == c.title) titleShown = true;
        };
        // The clock runs on from case to case, so the key times count from now.
        std::int64_t t = m.nowMs();
        m.typeKeys(std::string(1, c.key), t + 100);
        m.pressKey(keyEsc, t + 200);  // leave the chooser
        m.pressKey(keyEsc, t + 300);  // leave the menu
        runTextMenu();
        m.onTimeAdvanced = nullptr;
        EXPECT_TRUE(titleShown) << c.key;
    }
}

TEST_F(TextMenuTest, NoMatchingFileShowsTheMessageAndTheMenuAgain) {
    // "text.txt" does not match "*.qso", so choice 3 finds nothing.
    writeWholeFile("text.txt", "x\n");
    textBuffer[1] = "kept";
    m.typeKeys("3");
    bool messageShown = false;
    m.onTimeAdvanced = [&](std::int64_t) {
        if (screenContains("No files found!")) messageShown = true;
    };
    // The x closes the message, and the Esc after it leaves the menu that has come back.
    m.typeKeys("x", m.nowMs() + 100);
    m.pressKey(keyEsc, m.nowMs() + 200);
    runTextMenu();
    m.onTimeAdvanced = nullptr;
    EXPECT_TRUE(messageShown);
    EXPECT_EQ(textBuffer[1], "kept");
    EXPECT_EQ(workText(3, 29), "│  T E X T  -  M E N U  │");
    EXPECT_EQ(lastKey, ' ');
}

// The menu's sending roads: a loaded text keyed visibly, a coded text keyed without a trace
// on the screen, the master key with a wrong code, the right code and its Esc.
class TextMenuSendingTest : public PracticeTest {
  protected:
    void startFresh() override {
        PracticeTest::startFresh();
        // Must come before the code file is filled: the file takes its dot unit from the settings,
        // and keyedMorse() later reads the signal with the same unit.
        setSpeed(60);
        CodeFile code;
        code.dotUnit = settings.dotUnit;
        code.speedCpm = 60;
        code.letterSpace = 3;
        code.lines[1] = "TEST";
        writeCodeFile("secret.COD", code);
        ASSERT_EQ(takeDiskError(), 0);
        // The hook looks for "TEST" in capitals, so the text as stored here would not be found;
        // sending has to show it in capitals.
        writeWholeFile("plain.txt", "Test\r\n");
        shownAnywhere = false;
    }
    // Whether the text ever showed on the screen while the menu ran.
    void watchForText() {
        m.onTimeAdvanced = [this](std::int64_t) {
            // Once true it stays true, so a text visible for a single moment is still reported.
            shownAnywhere = shownAnywhere || screenContains("TEST");
        };
    }
    bool shownAnywhere = false;
};

TEST_F(TextMenuSendingTest, EachRoadKeysOrHidesTheText) {
    // The letters T, E, S and T in Morse.
    const std::string test = "- . ... -";
    // Taken from the installation, so the test holds no code of its own.
    const std::string code = installation().accessCode;
    const struct {
        const char* what;
        // The digit or M picks the road and Enter takes the first name listed: plain.txt for
        // choice 1, as it sorts before secret.COD. After M the access code follows; a wrong one
        // leads to hidden sending, as choice 5 does.
        std::string keys;  // up to the sending
        // With the right code the text is shown first and waits for a key: an ordinary key goes on
        // to the sending, Esc leaves it out.
        std::string masterViewKey;
        bool keyed;
        bool shown;
    } cases[] = {
        {"1: a loaded text", "1\r", "", true, true},
        {"5: a coded text", "5\r", "", true, false},
        {"M with a wrong code", "M\r000000\r", "", true, false},
        {"M with the right code, then a key", "M\r" + code + "\r", "y", true, true},
        {"M with the right code, then Esc", "M\r" + code + "\r", "\x1B", false, true},
    };
    for (const auto& c : cases) {
        startFresh();
        m.typeKeys(c.keys, 1);
        m.typeKeys(c.masterViewKey, 1000);
        m.typeKeys("x", afterSendingMs);  // the closing prompt
        m.pressKey(keyEsc, 2 * afterSendingMs);
        // Comes after startFresh(), which clears shownAnywhere for the new case.
        watchForText();
        runTextMenu();
        m.onTimeAdvanced = nullptr;
        const std::string morse = keyedMorse(settings.dotUnit);
        // A search and not a comparison, so other signals around the text do no harm.
        EXPECT_EQ(morse.find(test) != std::string::npos, c.keyed) << c.what << ": " << morse;
        EXPECT_EQ(shownAnywhere, c.shown) << c.what;
        EXPECT_FALSE(hiddenText) << c.what;
        EXPECT_EQ(masterMode, ' ') << c.what;
        EXPECT_EQ(lastKey, ' ') << c.what;
    }
}
