// Copy by typing and the instant character drill, as a student meets them: the built program
// in tmux, the sound in a WAV file paced in real time.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "e2e/e2e_assertions.h"
#include "e2e/e2e_support.h"
#include "platform/real/sound/audio_output.h"
#include "support/wav_analysis.h"

namespace {

bool reachTypedCopyMenu(Terminal& t) {
    t.key("0");
    if (!t.waitFor("6. Copy by typing     <Menu>")) return false;
    t.key("6");
    return t.waitFor("Copy by typing what you hear");
}

}  // namespace

// A text file copied with a wrong, a missed and an extra character: the sheet shows them
// aligned, the figures and the confusion, and the character record has each character.
TEST(TypedCopyE2e, KnownMistakesGradedAndRecorded) {
    Terminal t;
    writeWholeFile(t.path("copy.klr"), "qrz abcd\r\n");
    StoredSettings stored;
    stored.speedCpm = 150;
    ASSERT_TRUE(startAtMainMenu(t, stored)) << t.screenText();
    ASSERT_TRUE(reachTypedCopyMenu(t)) << t.screenText();
    t.key("3");
    ASSERT_TRUE(shows(t, "===> copy.klr"));
    t.key("Enter");
    ASSERT_TRUE(shows(t, "Are you ready ???"));
    ASSERT_TRUE(shows(t, "Esc ends the copy and grades it."));
    t.type("yrz acdx");
    t.key("BSpace");
    t.type("e");
    ASSERT_TRUE(shows(t, "YRZ ACDE"));
    EXPECT_EQ(t.screenText().find("QRZ"), std::string::npos) << t.screenText();
    ASSERT_TRUE(shows(t, "The text is sent", std::chrono::seconds(60)));
    t.key("Escape");
    ASSERT_TRUE(shows(t, "Confusions: Q taken for Y 1x"));
    const std::vector<std::string> rows = t.screen();
    auto trimmed = [](std::string row) { return row.erase(row.find_last_not_of(' ') + 1); };
    EXPECT_EQ(trimmed(rows[1]), "Typed copy of copy.klr, graded:");
    EXPECT_EQ(trimmed(rows[4]), "QRZ ABCD_") << t.screenText();
    EXPECT_EQ(trimmed(rows[5]), "YRZ A_CDE") << t.screenText();
    // Wrong light red, missed yellow, extra light magenta; the right ones in the text colour.
    const TerminalGrid grid = parseCapture(t.screenWithEscapes());
    EXPECT_EQ(grid[4][0].foreground, terminalColorOf(12));
    EXPECT_EQ(grid[5][0].foreground, terminalColorOf(12));
    EXPECT_EQ(grid[4][5].foreground, terminalColorOf(14));
    EXPECT_EQ(grid[5][8].foreground, terminalColorOf(13));
    EXPECT_EQ(grid[4][1].foreground, terminalColorOf(10));
    EXPECT_NE(rows[17].find("Sent 7, right 5, wrong 1, missed 1, extra 1, CER 42.9 %, "),
              std::string::npos)
        << t.screenText();

    const CommandResult tsv = runProgramCommand(t.dir(), "--progress --characters --tsv");
    EXPECT_EQ(tsv.status, 0) << tsv.errors;
    EXPECT_EQ(tsv.output,
              "character\tsent\tright\taccuracy\tconfused_with\treaction_ms\n"
              "A\t1\t1\t100.0\t-\t-\n"
              "B\t1\t0\t0.0\t-\t-\n"
              "C\t1\t1\t100.0\t-\t-\n"
              "D\t1\t1\t100.0\t-\t-\n"
              "Q\t1\t0\t0.0\tY\t-\n"
              "R\t1\t1\t100.0\t-\t-\n"
              "Z\t1\t1\t100.0\t-\t-\n");
    const std::string history = readWholeFile(t.path(".zam-morse-history.tsv"));
    EXPECT_NE(history.find("\ttyped copy\tcopy.klr\t"), std::string::npos) << history;
    EXPECT_NE(history.find("\t3\tQB\n"), std::string::npos) << history;
}

// The drill on the one character E: each reaction it reports is the time from the end of the
// dot in the recording to the key, which the recording shows as the silence before the next E
// less the pause after an answer and the paced file's lead (the program runs that far ahead of
// the clock, and its key test follows the clock to the millisecond).
TEST(CharacterDrillE2e, ReactionTimeAgreesWithTheRecording) {
    Terminal t;
    StoredSettings stored;
    stored.speedCpm = 100;  // a dot unit of 60 ms
    ASSERT_TRUE(startAtMainMenu(t, stored)) << t.screenText();
    t.key("S");
    ASSERT_TRUE(shows(t, "6. lesson setup"));
    t.key("6");
    ASSERT_TRUE(shows(t, "Choise the lesson to change!"));
    t.key("1");
    ASSERT_TRUE(shows(t, "Input the new letters"));
    t.type("e");
    t.key("Enter");
    ASSERT_TRUE(shows(t, "(E)"));
    t.key("Escape");
    ASSERT_TRUE(shows(t, "6. lesson setup"));
    t.key("Escape");
    ASSERT_TRUE(shows(t, mainMenuShown));
    ASSERT_TRUE(reachTypedCopyMenu(t)) << t.screenText();
    t.key("P");
    ASSERT_TRUE(shows(t, ": lesson 1"));
    t.key("6");
    ASSERT_TRUE(shows(t, "Instant character drill"));

    constexpr int answers = 4;
    std::vector<int> reported;
    for (int answer = 1; answer <= answers; ++answer) {
        sleepMs(900 + 170 * answer);  // the pause and the E, then some tenths of a second
        t.type("e");
        ASSERT_TRUE(shows(t, "Answers " + std::to_string(answer) + ", right"));
        const std::string row = t.screen()[11];
        const std::size_t at = row.find("Right: E");
        ASSERT_NE(at, std::string::npos) << t.screenText();
        reported.push_back(std::stoi(row.substr(at + 8)));
    }
    sleepMs(1500);  // the next E is sent and waits for its answer
    t.key("Escape");
    ASSERT_TRUE(shows(t, "The drill has ended."));

    WavAudio audio;
    ASSERT_TRUE(readWav(t.wavPath(), audio));
    const std::vector<Mark> marks = findMarks(audio);
    ASSERT_GE(marks.size(), static_cast<std::size_t>(answers + 1));
    const std::size_t first = marks.size() - (answers + 1);  // the drill's Es come last
    constexpr double pauseAfterAnswerMs = 300 + 4 * 60;      // and a word gap at letter space 3
    for (int k = 0; k < answers; ++k) {
        const Mark& heard = marks[first + static_cast<std::size_t>(k)];
        const Mark& next = marks[first + static_cast<std::size_t>(k) + 1];
        EXPECT_NEAR(heard.length() * 1000 / audio.sampleRate, 60, 1);  // an E: one dot
        const double silenceMs = (next.start - heard.end) * 1000 / audio.sampleRate;
        EXPECT_NEAR(reported[static_cast<std::size_t>(k)],
                    silenceMs - pauseAfterAnswerMs - pacedSinkLeadMs, 2.0)
            << "answer " << k + 1;
    }
    const CommandResult tsv = runProgramCommand(t.dir(), "--progress --characters --tsv");
    ASSERT_EQ(tsv.status, 0) << tsv.errors;
    EXPECT_NE(tsv.output.find("\nE\t4\t4\t100.0\t-\t"), std::string::npos) << tsv.output;
}
