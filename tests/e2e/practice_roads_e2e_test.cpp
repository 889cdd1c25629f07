// The practice roads as a student takes them: random groups with Zif, letters of your choice,
// keyboard sending, a text file under the column ruler, and the options after a text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <tuple>

#include "e2e/e2e_assertions.h"
#include "e2e/e2e_support.h"
#include "support/wav_analysis.h"

namespace {

// Mark positions and lengths are counted in samples, so a 40 ms unit is 40 * 48 = 1920 of them.
constexpr int samplesPerMs = 48;

// `escapes` is the number of menus between the present screen and the main menu. The keys go out
// without a wait in between; only the main menu's exit line is waited for. If it never shows, the
// ASSERT returns from this helper alone and "x" is not sent.
void leaveProgram(Terminal& t, int escapes) {
    for (int i = 0; i < escapes; ++i) t.key("Escape");
    ASSERT_TRUE(shows(t, "eXit   (exit programm)"));
    t.key("x");
    EXPECT_EQ(t.waitForExit(), 0);
}

// Reads the whole recording anew at each call, also while the program is still running, so the
// marks count from the program's start and not from the last call. The function returns a value,
// so a failed read can only be an EXPECT.
std::vector<Mark> recordedMarks(const Terminal& t) {
    WavAudio audio;
    EXPECT_TRUE(readWav(t.wavPath(), audio));
    return findMarks(audio);
}

// The text keyed after the call-up V V V KA and before the end signal AR.
std::string keyedBody(const std::vector<Mark>& marks) {
    const std::string text = morseToText(marksToMorse(marks));
    const auto start = text.find('>');
    const auto end = text.rfind('<');
    // Without both signs in the right order the whole text is returned, spaces included, so that a
    // failed comparison shows all that was heard.
    if (start == std::string::npos || end == std::string::npos || end < start) return text;
    std::string body = text.substr(start + 1, end - start - 1);
    body.erase(std::remove(body.begin(), body.end(), ' '), body.end());
    return body;
}

// The unit is 6000 / speed in ms: 40 at speed 150, 30 at 200. A mark shorter than two units is
// held to a dot, any other to a dash: at 40 ms the border is 3840 samples, between 1920 and 5760.
// The length tolerance is one sample, not one millisecond.
void expectElementsNominal(const std::vector<Mark>& marks, int dotUnitMs) {
    const double dot = dotUnitMs * samplesPerMs;
    for (const Mark& m : marks) {
        const double nominal = m.length() < 2 * dot ? dot : 3 * dot;
        EXPECT_NEAR(m.length(), nominal, 1.0);
        EXPECT_NEAR(m.frequencyHz, 800, 1.0);
    }
}

// Rows count from 1, as on the screen; a row below the last one captured gives an empty string.
std::string row(const Terminal& t, int screenRow) {
    const auto rows = t.screen();
    return screenRow - 1 < static_cast<int>(rows.size()) ? rows[screenRow - 1] : "";
}

}  // namespace

TEST(PracticeRoads, RandomGroupsWithZifKeepEveryGroupDigitsOrLetters) {
    Terminal t;
    StoredSettings stored;
    stored.speedCpm = 150;
    stored.groupCharCount = 20;
    stored.groupNumbers = true;
    stored.digitGroupLimit = 2;
    ASSERT_TRUE(startAtMainMenu(t, stored)) << t.screenText();
    t.key("0");
    ASSERT_TRUE(shows(t, "5'er groups, text and send with keyer"));
    EXPECT_TRUE(shows(t, "b) Numbers    : on"));
    t.key("1");
    ASSERT_TRUE(shows(t, "Are you ready ???"));
    ASSERT_TRUE(
        t.waitFor("Press any key or press \"O\" for other options", std::chrono::seconds(60)))
        << t.screenText();
    EXPECT_EQ(row(t, 3).substr(4, 12), "0           ");
    const std::string line = row(t, 6).substr(5);
    std::istringstream groups(line);
    int digitGroups = 0, count = 0;
    for (std::string g; groups >> g; ++count) {
        const bool digits =
            std::all_of(g.begin(), g.end(), [](char c) { return c >= '0' && c <= '9'; });
        const bool letters =
            std::all_of(g.begin(), g.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
        // A mixed group such as "A1BCD" makes both flags false and fails here.
        EXPECT_TRUE(digits || letters) << g;
        digitGroups += digits ? 1 : 0;
    }
    // 20 characters in groups of five make four groups. The groups are random, so the limit of two
    // digit groups is checked only as an upper bound.
    EXPECT_EQ(count, 4) << line;
    EXPECT_LE(digitGroups, 2);
    t.key("Enter");
    const auto marks = recordedMarks(t);
    std::string shown = line;
    shown.erase(std::remove(shown.begin(), shown.end(), ' '), shown.end());
    EXPECT_EQ(keyedBody(marks), shown);
    expectElementsNominal(marks, 40);
    leaveProgram(t, 1);
}

TEST(PracticeRoads, LettersOfYourChoiceAndKeyboardSending) {
    Terminal t;
    StoredSettings stored;
    stored.speedCpm = 150;
    stored.groupCharCount = 10;
    ASSERT_TRUE(startAtMainMenu(t, stored)) << t.screenText();
    t.key("0");
    ASSERT_TRUE(shows(t, "2. Send letters of your chois"));
    t.key("2");
    ASSERT_TRUE(shows(t, "Send letters of your choise"));
    // The "#" is no letter: the check of row 6 below lets only E, T and spaces through.
    t.type("et#");
    t.key("Enter");
    ASSERT_TRUE(shows(t, "Whith your choise:"));
    ASSERT_TRUE(shows(t, "Press any key or press", std::chrono::seconds(60)));
    const std::string line = row(t, 6);
    EXPECT_EQ(line.find_first_not_of("ET ", 5), std::string::npos) << line;
    t.key("Enter");
    ASSERT_TRUE(shows(t, "5. Send with keyboard"));
    // The recording runs on through both exercises, so this count marks where the keyboard sending
    // begins.
    const std::size_t marksBefore = recordedMarks(t).size();

    t.key("5");
    ASSERT_TRUE(shows(t, "Now press any key (Exit whith Esc):"));
    t.type("sos");
    // The nine elements of SOS in the paced recording, then the sending is left.
    ASSERT_TRUE(waitUntil([&] { return recordedMarks(t).size() >= marksBefore + 9; }));
    t.key("Enter");
    ASSERT_TRUE(shows(t, "5. Send with keyboard"));
    // Read again once the sending is left: the wait above counts marks and says nothing about the
    // length of the last one.
    const auto marks = recordedMarks(t);
    ASSERT_GE(marks.size(), marksBefore + 9);
    // No call-up or end signal is expected around typed letters, so the slice is decoded directly
    // and not through keyedBody.
    const std::vector<Mark> typed(marks.begin() + static_cast<long>(marksBefore), marks.end());
    EXPECT_EQ(morseToText(marksToMorse(typed)), "SOS");
    expectElementsNominal(typed, 40);
    leaveProgram(t, 1);
}

TEST(PracticeRoads, TextFileUnderTheColumnRulerNoPrinterThenSave) {
    TerminalOptions options;
    options.environment = {"CUPS_SERVER=/nonexistent/cups.sock"};  // no print server here
    Terminal t(options);
    StoredSettings stored;
    stored.speedCpm = 200;
    // The file is lower case with CR LF line ends; the screen shows it in capitals, and the saved
    // copy below has the lower case again but bare line feeds.
    writeWholeFile(t.path("greeting.klr"), "cq de test\r\nparis 73\r\n");
    ASSERT_TRUE(startAtMainMenu(t, stored)) << t.screenText();
    t.key("0");
    ASSERT_TRUE(shows(t, "3. Text"));
    t.key("3");
    ASSERT_TRUE(shows(t, "T E X T  -  M E N U"));
    t.key("2");
    ASSERT_TRUE(shows(t, "greeting.klr"));
    t.key("Enter");
    ASSERT_TRUE(shows(t, "Are you ready ???"));
    ASSERT_TRUE(shows(t, "Press any key or press", std::chrono::seconds(60)));
    EXPECT_EQ(row(t, 3),
              "1        10        20        30        40        50        60        70        8");
    // The border glyph is three bytes in UTF-8, so this compares one column, not three.
    EXPECT_EQ(row(t, 4).substr(0, 3), "╓");
    {
        // The ruler and the text in the work window's colours, light green on blue.
        const TerminalGrid grid = parseCapture(t.screenWithEscapes());
        // Column and row count from 1 here, the grid from 0.
        for (const auto& [column, rowNumber, glyph] :
             {std::tuple{1, 4, "╓"}, std::tuple{80, 4, "╖"}, std::tuple{1, 6, "C"}}) {
            const TerminalCell& cell = grid.at(rowNumber - 1).at(column - 1);
            EXPECT_EQ(cell.glyph, glyph);
            EXPECT_EQ(cell.foreground, terminalColorOf(10)) << glyph;
            EXPECT_EQ(cell.background, terminalColorOf(1)) << glyph;
        }
    }
    EXPECT_EQ(row(t, 6).substr(0, 10), "CQ DE TEST");
    EXPECT_EQ(row(t, 7).substr(0, 8), "PARIS 73");
    const auto marks = recordedMarks(t);
    EXPECT_EQ(keyedBody(marks), "CQDETESTPARIS73");
    expectElementsNominal(marks, 30);

    t.key("o");
    ASSERT_TRUE(shows(t, "\"P\"  PRINT  TEXT"));
    t.key("p");
    ASSERT_TRUE(shows(t, "Printer-error Code No.:48 - Printercabel is disconnect!"));
    ASSERT_TRUE(shows(t, "Press any key - \"R\" for repeat!"));
    // Any key but "R" goes back to the options, so the failed print does not stand in the way of
    // saving.
    t.key("Enter");
    ASSERT_TRUE(shows(t, "\"S\"  SAVE   TEXT"));
    t.key("s");
    ASSERT_TRUE(shows(t, "Please input the filename (phat):"));
    t.type("copy.txt");
    t.key("Enter");
    ASSERT_TRUE(shows(t, "Text saved!"));
    t.key("Enter");
    const std::string saved = readWholeFile(t.path("copy.txt"));
    // Two lines of text and 13 empty ones: the saved copy has 15 lines in all.
    EXPECT_EQ(saved, "cq de test\nparis 73\n" + std::string(13, '\n'));
    // The text menu was opened from the groups menu, so it takes two Escapes where the other tests
    // need one.
    leaveProgram(t, 2);
}
