/*
 * Drives printing, saving, the option box after a text and the repeat of a text on a simulated
 * machine. A test lays its keys, the printer's state and any hooks into m before the call, because
 * the call runs through its prompts and returns only when it is done. Screen rows, print jobs or
 * the saved file are checked afterwards; what shows only during the call is caught by
 * onPrinterQuery and onTimeAdvanced. Where keysPending() must be false at the end, the prompts
 * have to use up the whole script.
 */
#include "sending/print_save_repeat.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/program_state.h"
#include "base/screen_frame.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/text_console.h"
#include "sending/text_sender.h"
#include "support/program_fixture.h"
#include "support/sending_support.h"
#include "support/whole_file.h"

class AfterTextTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        drawScreenFrame();
    }
};

TEST_F(AfterTextTest, PrinterStatusBytesAndTheirMessages) {
    textBuffer[1] = "CQ CQ";
    textBuffer[2] = "DE DL1ABC";
    // The message gives the status in decimal, so 0x98 reads 152. That is 144, which prints, with
    // the bit of value 8 added, and it already counts as an error.
    const struct {
        int status;
        const char* message;  // row 21 from column 6; none: printed
    } cases[] = {
        {144, nullptr},
        {printerReadyStatus | printerAcknowledge, nullptr},
        {48, "Printer-error Code No.:48 - Printercabel is disconnect!"},
        {56, "Printer-error Code No.:56 - Paper out!"},
        {0, "Printer-error Code No.:0 - Printer isn't ONLINE!"},
        {24, "Printer-error Code No.:24 - Printer isn't ONLINE!"},
        {16 | printerTimeout, "Printer-error Code No.:17 - Printer isn't ready!"},
        {200, "Printer-error Code No.:200 - Printer have no power!"},
        {201, "Printer-error Code No.:201 - The serial COM-Port isn't ready!"},
        {0x98, "Printer-error Code No.:152 - Printer isn't ready!"},
    };
    for (const auto& c : cases) {
        m.printJobs.clear();
        m.printerStatusByte = c.status;
        m.typeKeys("x", m.nowMs() + 1);  // after the prompt
        printText();
        if (c.message == nullptr) {
            ASSERT_EQ(m.printJobs.size(), 1u) << c.status;
            EXPECT_EQ(m.printJobs[0], (std::vector<std::string>{"", "CQ CQ", "DE DL1ABC"}));
            EXPECT_EQ(workText(21, 6), "Press any key!") << c.status;
        } else {
            EXPECT_TRUE(m.printJobs.empty()) << c.status;
            EXPECT_EQ(workText(21, 6), c.message) << c.status;
            EXPECT_EQ(workText(22, 6), "Press any key - \"R\" for repeat!") << c.status;
        }
        EXPECT_FALSE(m.keysPending());
    }
}

TEST_F(AfterTextTest, RepeatAfterAPrinterErrorPrintsOnceThePrinterIsReady) {
    textBuffer[1] = "ABC";
    m.printerStatusByte = 0;
    // The printer turns ready at the moment the "r" arrives: the first query fails and brings up
    // the error, and the query that the "r" causes finds it ready.
    m.onTimeAdvanced = [&](std::int64_t now) {
        if (now == 1000) m.printerStatusByte = printerReadyStatus;
    };
    m.typeKeys("r", 1000);
    m.typeKeys("x");
    printText();
    ASSERT_EQ(m.printJobs.size(), 1u);
    EXPECT_EQ(workText(21, 6), "Press any key!");
}

// Asking the printer may take seconds: the wait message is on the screen first.
TEST_F(AfterTextTest, PleaseWaitIsShownBeforeThePrinterIsAsked) {
    textBuffer[1] = "ABC";
    bool screenShown = false;
    std::string row21;
    m.onPrinterQuery = [&] {
        // Equal counts mean that all changes drawn so far have been presented. Row 21 has to be
        // read here, inside the query, since the closing prompt overwrites it later.
        screenShown = m.presentedChanges == screen().changes;
        row21 = workText(21, 6);
    };
    m.typeKeys("x");
    printText();
    EXPECT_TRUE(screenShown);
    EXPECT_EQ(row21, "Please wait !!!");
}

// An "R" typed ahead used to retry silently, a space to pass the error unread.
TEST_F(AfterTextTest, AKeyTypedDuringThePrintWaitDoesNotAnswerThePrinterError) {
    textBuffer[1] = "ABC";
    m.printerStatusByte = 0;
    int queries = 0;
    m.onPrinterQuery = [&] {
        // Keys are planted at the first query alone. If the early "r" did count as an answer, each
        // retry would otherwise plant another one, and with the status still 0 the test would not
        // end.
        if (++queries > 1) return;
        m.typeKeys("r", m.nowMs());
        m.typeKeys("x", m.nowMs() + 1);  // read at the prompt
    };
    printText();
    EXPECT_EQ(queries, 1);
    EXPECT_FALSE(m.keysPending());
}

TEST_F(AfterTextTest, AJobThePrinterRefusesIsNoSuccess) {
    textBuffer[1] = "ABC";
    m.printSucceeds = false;
    m.typeKeys("x", 1);
    printText();
    EXPECT_EQ(workText(21, 6), "Printer-error Code No.:24 - Printer isn't ONLINE!");
}

TEST_F(AfterTextTest, PrintedLinesAndTheirColumn) {
    const std::string groups(72, 'G');
    // A text with a line of 72 columns, the width of a full line of groups, is shown from column
    // 6, and the shorter line below it keeps that column. With 71 columns the text starts at
    // column 1.
    const struct {
        std::vector<std::string> text;
        int column;
        std::vector<std::string> printed;
    } cases[] = {
        {{groups, "ABC"}, 6, {"", groups, "ABC"}},
        {{std::string(71, 'x'), "ABC"}, 1, {"", std::string(71, 'x'), "ABC"}},
        {{"one", "", "three"}, 1, {"", "one", "", "three"}},  // up to the last non-empty line
        {{}, 1, {""}},
    };
    for (const auto& c : cases) {
        clearTextBuffer();
        for (std::size_t i = 0; i < c.text.size(); ++i) textBuffer[i + 1] = c.text[i];
        m.printJobs.clear();
        m.typeKeys("x");
        printText();
        ASSERT_EQ(m.printJobs.size(), 1u);
        EXPECT_EQ(m.printJobs[0], c.printed);
        for (std::size_t i = 0; i < c.text.size(); ++i) {
            EXPECT_EQ(workText(5 + static_cast<int>(i), c.column), c.text[i]);
            if (c.column > 1) {
                EXPECT_EQ(workRow(5 + static_cast<int>(i)).substr(0, c.column - 1), "     ");
            }
        }
    }
}

TEST_F(AfterTextTest, SavedTextsHoldFifteenLines) {
    textBuffer[1] = "CQ CQ";
    // The literal is split because \xE1 would otherwise take the "e" after it as one more hex
    // digit.
    textBuffer[2] =
        "Gr\x81\xE1"
        "e";  // CP437 "Grüße"
    textBuffer[3] = "K";
    m.typeKeys("saved.txt\r");
    m.typeKeys("x");
    saveText();
    EXPECT_EQ(readWholeFile("saved.txt"), "CQ CQ\nGrüße\nK\n" + std::string(12, '\n'));
    EXPECT_EQ(workText(15, 5), "Text saved!");
    EXPECT_EQ(workText(21, 5), "Press any key!");
    EXPECT_EQ(workText(4, 25), "│       S A V E  -  T E X T       │");
    EXPECT_EQ(workText(10, 5), "Please input the filename (phat):saved.txt");
    EXPECT_EQ(lastKey, ' ');
}

TEST_F(AfterTextTest, ASaveThatFailsSaysSoAndOffersARepeat) {
    textBuffer[1] = "ABC";
    mkdir("adir", 0755);
    mkfifo("afifo", 0644);
    // The loop uses only whether status is above 0: then an error report comes first and takes a
    // key of its own. The empty name has no such report and leads straight to the repeat question.
    const struct {
        const char* name;
        int status;
    } cases[] = {
        {"", -1},
        {"no/such/dir/x.txt", 3},
        {"adir", 5},
        {"afifo", 5},  // would wait for a reader without end
    };
    for (const auto& c : cases) {
        fileStatus = 0;
        m.typeKeys(std::string(c.name) + "\r");
        if (c.status > 0) m.typeKeys("x");  // the error report
        m.typeKeys("r");                    // repeat
        m.typeKeys("good.txt\r");
        m.typeKeys("x");
        saveText();
        EXPECT_EQ(workText(15, 5), "Text saved!") << c.name;
        EXPECT_EQ(readWholeFile("good.txt").substr(0, 4), "ABC\n");
        EXPECT_FALSE(m.keysPending()) << c.name;
    }
    // The message itself, before the repeat.
    m.typeKeys("\r");
    m.typeKeys("x");
    saveText();
    EXPECT_EQ(workText(15, 5), "Text not save! \"R\" for Repeat!");
}

TEST_F(AfterTextTest, AnOtherKeyAtTheBoxPutsBackTheTextUnderIt) {
    for (int i = 1; i <= textBufferLines; ++i) textBuffer[i] = "LINE " + std::to_string(i);
    sendColumn = 1;
    bool boxShown = false;
    // The box is gone when afterTextOptions() returns, so the hook looks for it whenever the clock
    // moves and remembers a hit.
    m.onTimeAdvanced = [&](std::int64_t) {
        boxShown = boxShown || (workText(15, 27) == "║      \"P\"  PRINT  TEXT       ║");
    };
    m.typeKeys("q", 100);
    afterTextOptions();
    m.onTimeAdvanced = nullptr;
    EXPECT_TRUE(boxShown);
    for (int row = 14; row <= 18; ++row)
        EXPECT_EQ(workText(row), "LINE " + std::to_string(row - 4));
    EXPECT_EQ(lastKey, 'q');
}

// After each print the box asks again, so "P" works a second time in the same call. After the save
// the script is empty, and the call must return without another key.
TEST_F(AfterTextTest, PrintReturnsToTheBoxAndSaveEndsIt) {
    textBuffer[1] = "ABC";
    m.typeKeys("p");
    m.typeKeys("x");  // after the print
    m.typeKeys("P");
    m.typeKeys("x");
    m.typeKeys("s");
    m.typeKeys("out.txt\r");
    m.typeKeys("x");
    afterTextOptions();
    EXPECT_EQ(m.printJobs.size(), 2u);
    EXPECT_EQ(readWholeFile("out.txt"), "ABC\n" + std::string(14, '\n'));
    EXPECT_FALSE(m.keysPending());
}

TEST_F(AfterTextTest, ExtendedKeysAreNoChoices) {
    textBuffer[1] = "ABC";
    m.pressExtended(scanDown);  // scan code 80, a "P"
    afterTextOptions();
    EXPECT_TRUE(m.printJobs.empty());
    EXPECT_FALSE(m.keysPending());
}

class RepeatTextTest : public PracticeTest {};

// Each repeat comes back to the option box through the text sender's closing prompt; the
// options then go on in the first box's loop, so the stack is as deep at the fifth repeat as
// at the first.
TEST_F(RepeatTextTest, RAfterAStoppedSendingKeysTheWholeTextAgainWithoutNesting) {
    setSpeed(60);
    fillText({"PARIS", "PARIS"});
    sendColumn = 1;
    sendRow = 4;
    sentChars = 0;
    m.typeKeys("x", 1);  // stops the first sending after its second character
    constexpr int repeats = 5;
    std::int64_t t = afterSendingMs;
    // Each round answers the closing prompt with "o" and the box with "r" one millisecond later.
    // The rounds lie afterSendingMs apart so that a repeat is finished before the next key, which
    // would otherwise stop it.
    for (int i = 0; i < repeats; ++i, t += afterSendingMs) {
        m.typeKeys("o", t);  // the closing prompt
        m.typeKeys("r", t + 1);
    }
    m.typeKeys("o", t);
    m.typeKeys("q", t + 1);
    std::vector<std::uintptr_t> stackAtReady;
    bool readyShown = false;
    m.onTimeAdvanced = [&](std::int64_t) {
        // A sample is taken when the box appears, not at every tick while it stays. The address of
        // a local variable shows how deep the stack is: if repeats were nested calls, the address
        // would move from one to the next.
        const bool shown = workText(16, 27) == "║      Are you ready ???      ║";
        if (shown && !readyShown) {
            int probe = 0;
            stackAtReady.push_back(reinterpret_cast<std::uintptr_t>(&probe));
        }
        readyShown = shown;
    };
    sendText();
    m.onTimeAdvanced = nullptr;
    ASSERT_EQ(stackAtReady.size(), std::size_t(repeats));
    for (const std::uintptr_t address : stackAtReady) EXPECT_EQ(address, stackAtReady.front());
    const std::string paris = ".--. .- .-. .. ...";
    const std::string morse = keyedMorse(settings.dotUnit);
    int keyedParis = 0;
    for (std::size_t at = morse.find(paris); at != std::string::npos;
         at = morse.find(paris, at + 1))
        ++keyedParis;
    // The first sending stops after two characters and never completes PARIS, so just the repeats
    // count: 5 times two words. sentChars starts anew with each repeat and ends at 10, not 50.
    EXPECT_EQ(keyedParis, 2 * repeats);
    EXPECT_EQ(sentChars, 10);
    EXPECT_EQ(workText(5), "PARIS");
    EXPECT_EQ(workText(6), "PARIS");
    EXPECT_FALSE(m.keysPending());
}

TEST_F(RepeatTextTest, TheRepeatAnnouncesItselfThenKeysTheCallUp) {
    setSpeed(60);
    fillText({"E"});
    // Both values are left over from an earlier sending. The E must still land in row 5 and
    // sentChars must end at 1, so the repeat has to reset them.
    sendRow = 9;
    sentChars = 7;
    writeAt(1, 10, "old text");
    answerPromptLater();
    captureAnnouncements();
    std::vector<std::string> atReady;
    m.onTimeAdvanced = [&](std::int64_t now) {
        if (now == 4000) atReady = screenRows();
    };
    repeatText();
    ASSERT_FALSE(atReady.empty());
    // An index into screenRows() is one above the work row: the text written to row 10 is found at
    // 11, and the question that workText() reads in row 16 at 17.
    EXPECT_EQ(atReady[15], std::string(26, ' ') + "╔═════════════════════════════╗");
    EXPECT_EQ(atReady[17], std::string(26, ' ') + "║      Are you ready ???      ║");
    EXPECT_EQ(atReady[11], "old text");  // rows are blanked only after the call-up
    // Three times V, the starting sign, the E of the text and the end sign AR.
    EXPECT_EQ(keyedMorse(settings.dotUnit), "...- ...- ...- / -.-.- / . / .-.-.");
    EXPECT_EQ(workText(5), "E");
    EXPECT_EQ(workText(10), "");
    EXPECT_EQ(sentChars, 1);
}
