// The fist report and the send drill as a student meets them: keyed with the mouse in tmux,
// read off the screen, the practice history and zam-morse --progress --fist --tsv.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_assertions.h"
#include "e2e/e2e_support.h"
#include "support/wav_analysis.h"

namespace {

constexpr int keyColumn = 40;
constexpr int keyRow = 12;
constexpr int dotMs = 80;

using Clock = std::chrono::steady_clock;

// A key-down period [from, to) in ms from the start of the keying.
struct Press {
    int from, to;
};

// A fist keyed by dots: dashes, letter and word gaps in dots, elements one dot apart.
std::vector<Press> fistPresses(const std::string& morseWords, double dash, double letterGap,
                               double wordGap) {
    std::vector<Press> presses;
    double at = 0;
    for (std::size_t i = 0; i < morseWords.size(); ++i) {
        const char c = morseWords[i];
        if (c == '.' || c == '-') {
            const double length = (c == '-' ? dash : 1.0) * dotMs;
            presses.push_back({int(std::lround(at)), int(std::lround(at + length))});
            at += length + dotMs;
        } else {
            at += ((c == '/' ? wordGap : letterGap) - 1.0) * dotMs;
        }
    }
    return presses;
}

// Presses and releases on a deadline each from one start, so that the time a mouse report
// takes to reach the program is the same at both ends of a press and drops out.
void keyPresses(Terminal& t, const std::vector<Press>& presses) {
    const Clock::time_point start = Clock::now() + std::chrono::milliseconds(200);
    for (const Press& p : presses) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(p.from));
        t.mousePress(keyColumn, keyRow);
        std::this_thread::sleep_until(start + std::chrono::milliseconds(p.to));
        t.mouseRelease(keyColumn, keyRow);
    }
}

// The number after a label on the screen, e.g. "Dash: " -> 4.02.
double numberAfter(const std::string& screen, const std::string& label) {
    const std::size_t at = screen.find(label);
    if (at == std::string::npos) return -1;
    return std::strtod(screen.c_str() + at + label.size(), nullptr);
}

std::vector<std::string> tsvFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}

// The text of the program's marks at the standard speed's dot (80 ms at 75 characters a
// minute): a mark under two dots is a dot, a gap over two dots ends a character.
std::string heardText(const std::vector<Mark>& marks) {
    constexpr double twoDots = 2 * dotMs * 48.0;  // in samples
    std::string morse;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        if (i > 0 && marks[i].start - marks[i - 1].end > twoDots) morse += ' ';
        morse += marks[i].length() < twoDots ? '.' : '-';
    }
    return morseToText(morse);
}

// The first mouse report starts the harness's control client, which takes a while to attach:
// sent before the keying, so that every report of the keying comes on time.
void warmUpMouse(Terminal& t) {
    t.mouseRelease(keyColumn, keyRow);
    sleepMs(1500);
}

}  // namespace

TEST(FistReportEndToEnd, AHeavyFistReadsFourDotDashesAndTwoDotLetterGaps) {
    Terminal t;
    t.start();
    ASSERT_TRUE(reachKeyerMenu(t)) << t.screenText();
    // Windows for this fist: dashes up to 60 hundredths, a letter ends after 13.
    for (const char* keys : {"2", "12", "Enter", "60", "Enter", "3", "13", "Enter"}) t.key(keys);
    ASSERT_TRUE(shows(t, "3. Space to next character: 13"));
    warmUpMouse(t);
    t.key("B");
    ASSERT_TRUE(t.waitForGone("DECODE THE KEYER")) << t.screenText();
    // PARIS PARIS: 28 elements, dashes of 4 dots, letter gaps of 2, a word gap of 7.
    const std::string paris = ".--. .- .-. .. ...";
    keyPresses(t, fistPresses(paris + " / " + paris, 4.0, 2.0, 7.0));
    ASSERT_TRUE(shows(t, "PARIS PARIS", std::chrono::seconds(5)));
    t.key("x");
    ASSERT_TRUE(shows(t, "FIST REPORT"));
    const std::string report = t.screenText();
    EXPECT_NEAR(numberAfter(report, "Dash: "), 4.0, 0.2) << report;
    EXPECT_NEAR(numberAfter(report, "letter "), 2.0, 0.2) << report;
    EXPECT_NE(report.find("Your dashes are too long"), std::string::npos) << report;
    EXPECT_NE(report.find("Your letters run together"), std::string::npos) << report;
    t.key("Enter");
    ASSERT_TRUE(shows(t, "DECODE THE KEYER"));
    ASSERT_TRUE(leaveFromKeyerMenu(t)) << t.screenText();

    const CommandResult tsv = runProgramCommand(t.dir(), "--progress --fist --tsv");
    ASSERT_EQ(tsv.status, 0) << tsv.errors;
    const std::string header =
        "time\twpm\tdot_ms\tdash_ratio\telement_gap\tletter_gap\tword_gap\tdash_cv\tdot_cv\n";
    ASSERT_EQ(tsv.output.substr(0, header.size()), header) << tsv.output;
    const std::string run = tsv.output.substr(header.size());
    ASSERT_EQ(std::count(run.begin(), run.end(), '\n'), 1) << tsv.output;
    const std::vector<std::string> fields = tsvFields(run.substr(0, run.size() - 1));
    ASSERT_EQ(fields.size(), 9u) << run;
    EXPECT_NEAR(std::stod(fields[2]), dotMs, 0.05 * dotMs) << run;
    EXPECT_NEAR(std::stod(fields[3]), 4.0, 0.2) << run;
    EXPECT_NEAR(std::stod(fields[5]), 2.0, 0.2) << run;
}

// The student hears each word (decoded here from the recording, as an ear would) and keys it
// back: two words right, then a wrong one, which the drill sends again.
TEST(SendDrillEndToEnd, TwoWordsRightOneWrongGradedAndRecorded) {
    Terminal t;
    t.start();
    ASSERT_TRUE(reachKeyerMenu(t)) << t.screenText();
    warmUpMouse(t);
    t.key("D");
    ASSERT_TRUE(shows(t, "SEND DRILL"));
    std::vector<std::string> heard;
    std::size_t marksBefore = 0;
    for (int word = 0; word < 3; ++word) {
        ASSERT_TRUE(shows(t, "Your turn: key it back.", std::chrono::seconds(30)));
        WavAudio audio;
        ASSERT_TRUE(readWav(t.wavPath(), audio));
        const std::vector<Mark> marks = findMarks(audio);
        const std::vector<Mark> newMarks(marks.begin() + long(marksBefore), marks.end());
        heard.push_back(heardText(newMarks));
        // Keyed within the default windows (dot 80 ms, dash 240, letter gap 300).
        const std::string answer = word < 2 ? heard.back() : std::string("EEE");
        keyPresses(t, fistPresses(textToMorse(answer), 3.0, 3.75, 7.0));
        ASSERT_TRUE(
            t.waitFor(word < 2 ? "Right!" : "Not quite: once more.", std::chrono::seconds(10)))
            << heard.back() << "\n"
            << t.screenText();
        // The side tone of the answer is in the recording too.
        ASSERT_TRUE(readWav(t.wavPath(), audio));
        marksBefore = findMarks(audio).size();
    }
    EXPECT_TRUE(shows(t, "Words: 3   right: 2"));
    t.key("Escape");
    // The fist report of the whole drill, then the keyer menu.
    ASSERT_TRUE(shows(t, "FIST REPORT", std::chrono::seconds(30)));
    t.key("Enter");
    ASSERT_TRUE(shows(t, "DECODE THE KEYER"));
    ASSERT_TRUE(leaveFromKeyerMenu(t)) << t.screenText();
    const std::string history = readWholeFile(t.path(".zam-morse-history.tsv"));
    EXPECT_NE(history.find("\tsend drill\t2 of 3 words right\t"), std::string::npos) << history;
}
