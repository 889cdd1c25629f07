/*
 * Runs the two copy sheets, one for generated groups and one for the text buffer, on a simulated
 * machine and checks the screen, the keyed Morse and the timing. A test sets the pool or text,
 * schedules keys or clicks, arranges the answer to the closing prompt and then calls the sheet,
 * which returns only when the run is over. What shows during the announcement is therefore caught
 * by a hook on the advancing clock.
 */
#include "sending/copy_sheets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/models/cp437.h"
#include "support/sending_support.h"

namespace {
// Starts in column 5, one before the text. Five letters and a gap take six columns, so the numbers
// for ten letters stand twelve columns apart.
const char* const groupNumbers =
    "0           10          20          30          40          50          60";
const char* const groupMarks =
    "╓─────┬─────╥─────┬─────╥─────┬─────╥─────┬─────╥─────┬─────╥─────┬─────╖";
// Counts plain screen columns from 1; the last 8 stands in column 80, where the second digit of 80
// has no room.
const char* const textNumbers =
    "1        10        20        30        40        50        60        70        8";
const char* const textMarks =
    "╓───┬────╥────┬────╥────┬────╥────┬────╥────┬────╥────┬────╥────┬────╥────┬────╖";
// V V V, KA, each pause after them 1 + 2 * 2 units at letter space 3.
const std::string callUp = "...- ...- ...- / -.-.- / ";
}  // namespace

class CopySheetTest : public PracticeTest {
  protected:
    // Tests with a table of cases call this again for each case, so the speed has to be set here
    // and not once per test.
    void startFresh() override {
        PracticeTest::startFresh();
        setSpeed(60);
    }
    std::int64_t firstToneMs() const {
        for (const ToneSegment& s : m.toneSegments())
            if (audible(s)) return s.startMs;
        // No tone was audible; -1 cannot be mistaken for a start time.
        return -1;
    }
    // What the announcement shows when its wait ends.
    void watchAnnouncement() {
        m.onTimeAdvanced = [this](std::int64_t) {
            // Only the first non-empty reading is kept, since the sheet goes on changing the
            // screen afterwards.
            if (announced.empty()) {
                announced = workText(12, 33);
                heading = workText(6, 1);
            }
        };
    }
    std::string announced, heading;
};

TEST_F(CopySheetTest, GroupSheetRulerCallUpAndText) {
    // With a single letter in the pool the generated groups are known in advance: 12 characters
    // give EEEEE EEEEE EE.
    charPool = "E";
    settings.groupCharCount = 12;
    writeAt(1, 6, "L E S S O N  1");
    m.typeKeys("q", 1000);  // keys during the announcement are thrown away
    m.pressKey(keyEsc, 2000);
    answerPromptLater();
    watchAnnouncement();
    groupCopySheet();
    EXPECT_EQ(announced, "Are you ready ???");
    EXPECT_EQ(heading, "L E S S O N  1");
    EXPECT_EQ(workText(2, 5), groupNumbers);
    EXPECT_EQ(workText(3, 5), groupMarks);
    EXPECT_EQ(workText(2, 1).size(), workText(2, 5).size() + 4);  // nothing before column 5
    EXPECT_EQ(workText(5, 6), "EEEEE EEEEE EE");
    EXPECT_EQ(workText(4), "");
    EXPECT_EQ(firstToneMs(), 4000);
    EXPECT_EQ(keyedMorse(100), callUp + ". . . . . / . . . . . / . . / .-.-.");
    EXPECT_EQ(sentChars, 12);
    EXPECT_FALSE(hiddenText);
}

TEST_F(CopySheetTest, FullGroupLineEndsUnderTheClosingMark) {
    charPool = "E";
    settings.groupCharCount = 60;
    answerPromptLater();
    groupCopySheet();
    // 60 letters in 12 groups have 11 spaces between them, 71 columns in all.
    EXPECT_EQ(workText(5, 6).size(), 71u);  // columns 6..76, its trailing space in 77
    // Every group gap sits under a "┬" or a "╥", the last one under "╖".
    const std::string marks = "┬╥╖"_cp;
    int gaps = 0;
    for (int x = 6; x <= 77; ++x) {
        // screen() counts rows one higher than workText(): the text in work row 5 is read at 6 and
        // the marks in work row 3 at 4.
        if (screen().at(x, 6).character != ' ') continue;
        ++gaps;
        EXPECT_NE(marks.find(static_cast<char>(screen().at(x, 4).character)), std::string::npos)
            << x;
    }
    EXPECT_EQ(gaps, 12);
    EXPECT_EQ(workText(3, 77), "╖");
}

TEST_F(CopySheetTest, AnnouncementLastsFourSecondsGenerationIncluded) {
    // Three clock readings before the wait ends: the start, the generator's seed, the end.
    const struct {
        int queryMs;
        std::int64_t firstTone;
    } cases[] = {{0, 4000}, {1000, 3000 + 2000}, {2500, 7500}};
    // The wait counts from the first clock reading, so slow readings use it up. At 1000 ms each,
    // three readings take 3000 ms and 2000 ms remain; at 2500 ms they take 7500 ms, already past
    // the four seconds, and nothing more is waited.
    for (const auto& c : cases) {
        startFresh();
        m.timeOfDayQueryMs = c.queryMs;
        charPool = "E";
        settings.groupCharCount = 5;
        answerPromptLater();
        groupCopySheet();
        EXPECT_EQ(firstToneMs(), c.firstTone) << c.queryMs;
    }
}

TEST_F(CopySheetTest, EmptyPoolReturnsAtOnce) {
    textBuffer[3] = "old";
    writeAt(1, 6, "heading");
    const std::string before = screenDump();
    groupCopySheet();
    EXPECT_EQ(screenDump(), before);
    EXPECT_TRUE(m.tones().empty());
    EXPECT_EQ(m.nowMs(), 0);
    // The text buffer is emptied even though the screen, the tones and the clock stay untouched.
    EXPECT_TRUE(textBuffer[3].empty());
}

TEST_F(CopySheetTest, TextSheetRulerAndKeysDuringTheAnnouncement) {
    const struct {
        std::vector<int> keys;  // pressed while "Are you ready ???" shows
        int sent;
    } cases[] = {{{}, 2}, {{'q'}, 2}, {{'q', keyEsc}, 0}};
    // Esc counts even when another key was pressed before it. It cancels the text only: the
    // call-up and the closing sign are still keyed, and the result line reports 0 characters.
    for (const auto& c : cases) {
        startFresh();
        fillText({"AB"});
        for (int key : c.keys) m.pressKey(key, 1000);
        answerPromptLater();
        watchAnnouncement();
        textCopySheet();
        EXPECT_EQ(announced, "Are you ready ???");
        EXPECT_EQ(workRow(2), textNumbers);
        EXPECT_EQ(workRow(3), textMarks);
        EXPECT_EQ(sentChars, c.sent);
        EXPECT_EQ(workText(5), c.sent ? "AB" : "");
        EXPECT_EQ(keyedMorse(100), callUp + (c.sent ? ".- -... / .-.-." : ".-.-."));
        EXPECT_EQ(workText(22, 6).substr(0, 15), c.sent ? "2 characters in" : "0 characters in");
        EXPECT_EQ(workText(23, 6), "Press any key or press \"O\" for other options");
    }
}

// Clicks go as keys do: one made before the sheet does not count; during the announcement it
// is thrown away by the group sheet and stops the text sheet like Esc.
TEST_F(CopySheetTest, ClicksBeforeAndDuringTheAnnouncement) {
    const struct {
        bool groups;
        std::int64_t clickMs;
        int sent;
    } cases[] = {{true, 0, 5}, {true, 1000, 5}, {false, 0, 2}, {false, 1000, 0}};
    // The group sheet sends its five letters wherever the click falls; the text sheet sends both
    // letters after a click at 0 and none after one at 1000 ms.
    for (const auto& c : cases) {
        startFresh();
        m.clickAt(c.clickMs, 40, 12);
        answerPromptLater();
        if (c.groups) {
            charPool = "E";
            settings.groupCharCount = 5;
            groupCopySheet();
        } else {
            fillText({"AB"});
            textCopySheet();
        }
        EXPECT_EQ(sentChars, c.sent) << c.groups << " " << c.clickMs;
    }
}

TEST_F(CopySheetTest, TextSheetKeepsHiddenTextAndStopsOnAFailedLoad) {
    fillText({"AB"});
    hiddenText = true;
    answerPromptLater();
    textCopySheet();
    // Hiding affects the screen only: the row stays blank while both characters are sent.
    EXPECT_EQ(workText(5), "");
    EXPECT_EQ(sentChars, 2);
    EXPECT_EQ(workText(23, 6), "Press any key!");

    startFresh();
    fillText({"AB"});
    writeAt(1, 6, "old");
    // A non-zero status makes the sheet clear the screen, the old heading included, and return
    // without a tone. It asks nothing, so no answer is arranged.
    fileStatus = 1;
    textCopySheet();
    for (int row = 1; row <= 23; ++row) EXPECT_EQ(workText(row), "") << row;
    EXPECT_TRUE(m.tones().empty());
}
