// A lesson exercise followed by the options after the text: print to a CUPS queue that prints
// into a file, repeat, save.
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/e2e_assertions.h"
#include "e2e/e2e_support.h"
#include "support/private_cups.h"
#include "support/wav_analysis.h"

namespace {

// Drops only spaces and newlines, so texts laid out differently compare by their characters:
// "ANRGW WGRNA\n" becomes the ten letters "ANRGWWGRNA".
std::string withoutSpaces(std::string s) {
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\n'; }),
            s.end());
    return s;
}

}  // namespace

// The groups read off the screen after the first run are the reference: the printout, the saved
// file and both passes in the recording are compared with them.
TEST(LessonOptions, PrintRepeatAndSaveAfterALesson) {
    PrivateCups cups;
    std::string why;
    if (!cups.start(why)) {
        // GTEST_SKIP returns from the test body, so the scheduler is stopped before it.
        cups.stop();
        GTEST_SKIP() << "no private CUPS scheduler here: " << why;
    }
    TerminalOptions options;
    // Set before the Terminal is constructed, since it takes its options there; they carry the
    // private queue to the program.
    options.environment = {"CUPS_SERVER=" + cups.socketPath(),
                           std::string("ZAM_MORSE_PRINTER=") + PrivateCups::queueName};
    Terminal t(options);
    StoredSettings stored;
    stored.speedCpm = 200;
    stored.groupCharCount = 10;
    ASSERT_TRUE(startAtMainMenu(t, stored)) << t.screenText();
    t.key("1");
    ASSERT_TRUE(shows(t, "1. only the  n e w  characters"));
    t.key("1");
    ASSERT_TRUE(
        t.waitFor("Press any key or press \"O\" for other options", std::chrono::seconds(60)))
        << t.screenText();
    // Five characters, a space and five more make 11; the size check below catches a row that ends
    // too early.
    const std::string groups = t.screen()[5].substr(5, 11);  // two groups of five, work row 5
    ASSERT_EQ(groups.size(), 11u);
    EXPECT_EQ(groups.find_first_not_of("ANRGW "), std::string::npos) << groups;

    t.key("o");
    ASSERT_TRUE(shows(t, "\"P\"  PRINT  TEXT"));
    t.key("p");
    ASSERT_TRUE(shows(t, "Press any key!"));
    const std::string printed = cups.waitForPrintout();
    EXPECT_EQ(printed.substr(0, 1), "\n") << printed;  // an empty line, then the text
    EXPECT_EQ(withoutSpaces(printed), withoutSpaces(groups)) << printed;
    t.key("Enter");
    ASSERT_TRUE(shows(t, "\"R\"  REPEAT TEXT"));

    t.key("r");
    ASSERT_TRUE(shows(t, "Are you ready ???"));
    ASSERT_TRUE(t.waitForGone("Are you ready ???")) << t.screenText();
    ASSERT_TRUE(
        t.waitFor("Press any key or press \"O\" for other options", std::chrono::seconds(60)))
        << t.screenText();
    t.key("o");
    ASSERT_TRUE(shows(t, "\"S\"  SAVE   TEXT"));
    t.key("s");
    ASSERT_TRUE(shows(t, "Please input the filename (phat):"));
    t.type("lesson1.txt");
    t.key("Enter");
    ASSERT_TRUE(shows(t, "Text saved!"));
    t.key("Enter");
    // Here the space between the groups counts too, but whatever follows the groups in the file is
    // not compared.
    EXPECT_EQ(readWholeFile(t.path("lesson1.txt")).substr(0, groups.size()), groups);

    WavAudio audio;
    ASSERT_TRUE(readWav(t.wavPath(), audio));
    const std::string heard = morseToText(marksToMorse(findMarks(audio)));
    const std::string text = withoutSpaces(groups);
    const std::string heardText = withoutSpaces(heard);
    // The second search starts behind the first match, so one pass cannot count twice: a match at
    // 4 with ten characters makes it start at 14.
    const auto first = heardText.find(text);
    ASSERT_NE(first, std::string::npos) << heard;
    EXPECT_NE(heardText.find(text, first + text.size()), std::string::npos)
        << "repeated: " << heard;

    t.key("Escape");
    ASSERT_TRUE(shows(t, "eXit   (exit programm)"));
    t.key("x");
    EXPECT_EQ(t.waitForExit(), 0);
    cups.stop();
}
