/*
 * Plays the coding, loading and master view of texts as a user would. Each test prepares files and
 * shared program state, scripts the keys, calls the program function and then checks the screen,
 * the files and that state. The keys must be queued before the call, since waiting for a key the
 * script lacks ends the run with an exception. Where keysPending() is checked, it shows that the
 * program asked for every scripted key.
 */
#include "texts/coded_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/program_state.h"
#include "base/screen_frame.h"
#include "base/settings.h"
#include "platform/files.h"
#include "platform/installation.h"
#include "platform/keyboard.h"
#include "platform/nearest.h"
#include "platform/text_console.h"
#include "support/program_fixture.h"
#include "text_files_test.h"
#include "texts/code_file.h"
#include "texts/text_menu.h"

class CodedTextTest : public ProgramTest {
  protected:
    void SetUp() override {
        // Overriding SetUp() replaces the base version, so it has to be called here, and before
        // the frame is drawn.
        ProgramTest::SetUp();
        drawScreenFrame();
    }
    void writeCode(const std::string& name, std::int16_t speed, std::int16_t space,
                   std::int16_t step, const std::vector<std::string>& lines) {
        CodeFile code;
        // A dot unit of 1 is unlike any the tests compute, so a loader that took it over from the
        // file would be caught.
        code.dotUnit = 1;
        code.speedCpm = speed;
        code.letterSpace = space;
        code.speedStep = step;
        for (std::size_t i = 0; i < lines.size(); ++i) code.lines[i + 1] = lines[i];
        writeCodeFile(name, code);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(takeDiskError(), 0);
    }
};

TEST_F(CodedTextTest, MenuKeyFourCodesTheLoadedTextUnderItsCodeName) {
    writeWholeFile("TEXT1.KLR", "Hello, world 1\r\n");
    settings.speedCpm = 60;
    recomputeDotUnit();
    // The keys in turn pick the menu item, choose the file, dismiss the naming message and leave
    // the menu.
    m.typeKeys("4");
    m.pressKey(keyEnter);  // TEXT1.KLR
    m.typeKeys("x");       // "The file ... called now ..."
    m.pressKey(keyEsc);
    runTextMenu();
    ASSERT_TRUE(fileExists("TEXT1.COD"));
    std::vector<std::int16_t> words = fileWords("TEXT1.COD");
    // This stops the test before the indexing below could run past the end of a short file.
    ASSERT_GE(words.size(), 5u + 14);
    EXPECT_EQ(std::vector<std::int16_t>(words.begin(), words.begin() + 5),
              (std::vector<std::int16_t>{settings.dotUnit, 60, 3, 0, 14}));
    EXPECT_EQ(words.size(), 19u + 14);
    std::string decoded;
    for (int k = 0; k < 14; ++k)
        decoded.push_back(static_cast<char>(*decodeCodeWord(words[5 + k])));
    EXPECT_EQ(decoded, "HELLO, WORLD 1");
    EXPECT_EQ(fileName, "TEXT1.COD");
    // The menu leaves a space in lastKey, not the Esc that closed it.
    EXPECT_EQ(lastKey, ' ');
}

TEST_F(CodedTextTest, TheNamingMessage) {
    textBuffer[1] = "abc";
    fileName = "LETTER";
    m.typeKeys("x");
    codeTextFile();
    EXPECT_EQ(workText(5, 5), "The file \"LETTER\" called now \"LETTER.COD\"");
    EXPECT_EQ(fileStatus, 0);
    EXPECT_TRUE(fileExists("LETTER.COD"));
}

TEST_F(CodedTextTest, LoadingPutsTheStoredSpeedIntoEffect) {
    writeCode("lesson.COD", 90, 5, 10, {"CQ CQ", "DE DL1ABC"});
    settings.speedCpm = 60;
    settings.letterSpace = 3;
    settings.speedStep = 0;
    settings.timingFactor = 7000;
    // The dot unit now fits speed 60, 7000 / 60 or about 117. After loading it must be 78, from
    // 7000 / 90, which shows that it was computed anew.
    recomputeDotUnit();
    m.pressKey(keyEnter);
    loadCodeFile();
    EXPECT_EQ(fileStatus, 0);
    EXPECT_EQ(settings.speedCpm, 90);
    EXPECT_EQ(settings.letterSpace, 5);
    EXPECT_EQ(settings.speedStep, 10);
    EXPECT_EQ(settings.dotUnit, nearest(7000.0 / 90));
    EXPECT_NE(screenRow(1).find("speed: 90+10"), std::string::npos) << screenRow(1);
    EXPECT_NE(screenRow(1).find("space: 5"), std::string::npos) << screenRow(1);
    EXPECT_EQ(textBuffer[1], "CQ CQ");
    EXPECT_EQ(textBuffer[2], "DE DL1ABC");
    EXPECT_EQ(workText(1), "");  // the redraw cleared the work window: nothing of the text shows
    EXPECT_FALSE(screenContains("DL1ABC"));
}

TEST_F(CodedTextTest, ADamagedCodeFileChangesNothing) {
    // The line promises two characters but only one follows, so reading fails after the settings,
    // whose speed of 0 must not take effect.
    writeWords("bad.cod", {1, 0, 5, 10, 2, static_cast<std::int16_t>('A' * 'A' - codeOffset)});
    textBuffer[1] = "old";
    const Settings before = settings;
    m.pressKey(keyEnter);
    m.typeKeys("x");  // the error report
    loadCodeFile();
    EXPECT_EQ(fileStatus, dosReadPastEnd);
    EXPECT_EQ(settings.speedCpm, before.speedCpm);
    EXPECT_EQ(settings.dotUnit, before.dotUnit);
    // The old text is gone even so: the buffer ends up empty although the load failed.
    EXPECT_EQ(textBuffer[1], "");
    EXPECT_FALSE(m.keysPending());
}

TEST_F(CodedTextTest, EscInTheChooserLeavesTheBufferEmpty) {
    writeCode("lesson.COD", 90, 5, 10, {"ABC"});
    textBuffer[1] = "old";
    m.pressKey(keyEsc);
    loadCodeFile();
    // Leaving the chooser without a file gives status 1, and the old text is dropped here too.
    EXPECT_EQ(fileStatus, 1);
    EXPECT_EQ(textBuffer[1], "");
    EXPECT_EQ(workText(3, 34), "│   E N C O D I N G  -  T E X T    │");
}

// The typed code never reaches the screen; the right one shows the text.
TEST_F(CodedTextTest, AccessCode) {
    for (int i = 1; i <= textBufferLines; ++i) textBuffer[i] = "LINE " + std::to_string(i);
    const std::string code = installation().accessCode;
    const struct {
        std::string typed;
        bool opens;
    } cases[] = {
        {code, true}, {code + "0", false},  {code.substr(0, code.size() - 1), false},
        {"", false},  {code + "9\b", true},  // corrected with backspace
    };
    for (const auto& c : cases) {
        drawScreenFrame();
        hiddenText = true;
        lastKey = keyEnter;
        bool codeShown = false;
        // This looks at all 25 rows whenever the clock moves. The keys below come 100 ms apart for
        // that reason: typed all at once, they would let no time pass between them, and a code
        // shown briefly could go unseen.
        m.onTimeAdvanced = [&](std::int64_t) {
            for (int row = 1; row <= 25; ++row) {
                if (screenRow(row).find(code.substr(0, 3)) != std::string::npos) codeShown = true;
            }
        };
        // The clock runs on from case to case, so key times start from now and not from 0.
        std::int64_t t = m.nowMs();
        for (const char k : c.typed) m.pressKey(static_cast<unsigned char>(k), t += 100);
        m.pressKey(keyEnter, t += 100);
        // Only the right code opens the view, which takes one more key to close; in the other
        // cases that key would be left over.
        if (c.opens) m.typeKeys("y", t += 100);
        askMasterCode();
        // The callback refers to codeShown, which ends with this round of the loop, so it must be
        // removed first.
        m.onTimeAdvanced = nullptr;
        EXPECT_FALSE(codeShown) << c.typed;
        EXPECT_EQ(hiddenText, !c.opens) << c.typed;
        EXPECT_EQ(lastKey, c.opens ? 'y' : keyEnter) << c.typed;
        EXPECT_FALSE(m.keysPending()) << c.typed;
        EXPECT_EQ(workText(1), "") << c.typed;  // cleared afterwards
    }
}

// An installation code that no input can match disables the master view, a bare Enter
// included; a code with an umlaut is typed as the keyboard delivers it (CP437).
TEST_F(CodedTextTest, AccessCodesOfTheInstallation) {
    // The code is kept to be put back at the end, as the installation is shared. The checks use
    // EXPECT, so a failed one still lets the test reach that line.
    const std::string shipped = installation().accessCode;
    const struct {
        const char* setting;  // UTF-8, as the settings file holds it
        std::string typed;    // CP437 keys
        bool opens;
    } cases[] = {
        {"", "", false},
        {"\t", "\t", false},
        {"geheim ö", "geheim \x94", true},
    };
    for (const auto& c : cases) {
        installationForTests().accessCode = c.setting;
        hiddenText = true;
        lastKey = keyEnter;
        // The bytes are CP437 already, with \x94 for the umlaut, so they go through typeKeys(),
        // which does not convert them.
        m.typeKeys(c.typed + "\r");
        if (c.opens) m.typeKeys("y");
        askMasterCode();
        EXPECT_EQ(hiddenText, !c.opens) << c.setting;
        EXPECT_FALSE(m.keysPending()) << c.setting;
    }
    installationForTests().accessCode = shipped;
}

TEST_F(CodedTextTest, MasterViewShowsTheFifteenLines) {
    for (int i = 1; i <= textBufferLines; ++i) textBuffer[i] = "LINE " + std::to_string(i);
    hiddenText = true;
    // The view waits for a key before it returns, and that key ends up in lastKey.
    m.typeKeys("z");
    runMasterView();
    for (int i = 1; i <= textBufferLines; ++i) EXPECT_EQ(workText(i), "LINE " + std::to_string(i));
    EXPECT_FALSE(hiddenText);
    EXPECT_EQ(lastKey, 'z');
}

TEST_F(CodedTextTest, TheMasterKeyAsksForTheCodeAfterLoading) {
    writeCode("lesson.COD", 90, 5, 10, {"SECRET TEXT"});
    // With this mode set, loading goes straight on to the code prompt, so the script holds the
    // file choice, the code with Enter, and a key for the view, in that order.
    masterMode = 'M';
    m.pressKey(keyEnter);
    m.typeKeys(installation().accessCode + "\r");
    m.pressKey(keyEsc);  // closes the master view
    loadCodeFile();
    EXPECT_EQ(lastKey, keyEsc);
    EXPECT_FALSE(hiddenText);
    EXPECT_FALSE(m.keysPending());
}
