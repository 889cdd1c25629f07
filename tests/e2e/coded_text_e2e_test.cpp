#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "e2e/e2e_assertions.h"
#include "e2e/e2e_support.h"
#include "support/wav_analysis.h"

// A teacher codes a text file, the student hears it sent with key 5 (nothing of it on the
// screen, the recording holds it in capitals) and has a copy with two errors verified.
TEST(CodedTextE2e, CodeSendHiddenAndVerifyACopy) {
    Terminal t;
    writeWholeFile(t.path("lesson.klr"), "Paris cq\r\n");
    t.start();
    ASSERT_TRUE(reachMainMenu(t)) << t.screenText();
    t.key("0");
    ASSERT_TRUE(shows(t, "3. Text               <Menu>"));
    t.key("3");
    ASSERT_TRUE(shows(t, "│  T E X T  -  M E N U  │"));

    // Coding: the chooser lists lesson.klr before out.wav.
    t.key("4");
    ASSERT_TRUE(shows(t, "│  C O D I N G   A   T E X T    │"));
    ASSERT_TRUE(shows(t, "===> lesson.klr"));
    // A long temporary path is shown by its end; the working directory and the mask always are.
    const std::string pathEnd = std::filesystem::path(t.dir()).filename().string() + "/*.*";
    bool pathShown = false;
    for (const std::string& row : t.screen()) {
        const std::size_t at = row.find("Path: ");
        if (at != std::string::npos) pathShown = row.find(pathEnd, at) != std::string::npos;
    }
    EXPECT_TRUE(pathShown) << t.screenText();
    t.key("Enter");
    ASSERT_TRUE(shows(t, "The file \"lesson.klr\" called now \"lesson.COD\""));
    t.key("x");
    ASSERT_TRUE(shows(t, "│  T E X T  -  M E N U  │"));
    EXPECT_EQ(readWholeFile(t.path("lesson.COD")).size(), 2u * (19 + 8));

    // Sending it hidden: the screen never shows the text.
    t.key("5");
    ASSERT_TRUE(shows(t, "===> lesson.COD"));
    t.key("Enter");
    ASSERT_TRUE(shows(t, "Are you ready ???"));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool prompted = false;
    while (!prompted && std::chrono::steady_clock::now() < until) {
        const std::string screen = t.screenText();
        EXPECT_EQ(screen.find("PARIS"), std::string::npos) << screen;
        EXPECT_EQ(screen.find("Paris"), std::string::npos) << screen;
        prompted = screen.find("Press any key!") != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(prompted) << t.screenText();
    EXPECT_NE(t.screenText().find("7 characters in "), std::string::npos) << t.screenText();

    WavAudio audio;
    ASSERT_TRUE(readWav(t.wavPath(), audio));
    std::string keyed;
    for (const char c : morseToText(marksToMorse(findMarks(audio)))) {
        if (c != ' ') keyed.push_back(c);
    }
    EXPECT_EQ(keyed, "VVV>PARISCQ<");

    // The copy, with two errors; the second chooser lists copy.txt first.
    writeWholeFile(t.path("copy.txt"), "PARIZ CX\r\n");
    t.key("x");
    ASSERT_TRUE(shows(t, "│  T E X T  -  M E N U  │"));
    t.key("6");
    ASSERT_TRUE(shows(t, "At first load the text with code!"));
    ASSERT_TRUE(shows(t, "===> lesson.COD"));
    t.key("Enter");
    ASSERT_TRUE(shows(t, "And now the text to verify!"));
    ASSERT_TRUE(shows(t, "===> copy.txt"));
    t.key("Enter");
    ASSERT_TRUE(shows(t, "Very good! There is only 2 errors in your text!"));
    EXPECT_NE(t.screenText().find("│   E R R O R   C H E C K I N G     │"), std::string::npos);
    t.key("x");
    ASSERT_TRUE(shows(t, "│  T E X T  -  M E N U  │"));
}
