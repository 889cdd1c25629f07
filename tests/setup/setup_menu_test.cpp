#include "setup/setup_menu.h"

#include <gtest/gtest.h>

#include "base/program_state.h"
#include "base/screen_frame.h"
#include "base/settings.h"
#include "platform/keyboard.h"
#include "platform/text_console.h"
#include "support/program_fixture.h"

class SetupMenuTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        drawScreenFrame();
    }
    // Marks the status line, so a test can tell whether the frame was drawn again.
    void markStatusLine() {
        // The status line lies outside the work window, so a one-row window is opened over it for
        // the write and the work window is selected again afterwards.
        setWindow(1, 1, 80, 1);
        writeAt(1, 1, "untouched");
        selectWorkWindow();
    }
    // rfind with position 0 matches at the start of the row alone; the rest of the old status text
    // may still follow the mark.
    bool statusLineUntouched() const { return screenText(1).rfind("untouched", 0) == 0; }
    // An entry that is accepted discards the keys already waiting; the menu's Esc comes later.
    void escLater() { m.typeKeys("\x1b", m.nowMs() + 10000); }
};

TEST_F(SetupMenuTest, MenuShowsTheSettingsAndLeavesWithSpace) {
    settings.badKeying = true;
    m.typeKeys("\x1b");
    run(runSetupMenu);
    const struct {
        int row;
        const char* text;
    } rows[] = {
        {4, "What do you want change:"},
        {6, "1. speed (75 character's/min)"},
        {7, "2. space between the letters (3 dot's)"},
        {8, "3. no. of char (180 character's)"},
        {9, "4. tone (800 Hz)"},
        {11, "5. dot to dash setting (100%)"},
        {12, "B. bad keying on"},
        {14, "C. change color"},
        {15, "6. lesson setup"},
        {16, "7. standard settings"},
        {17, "8. CPU speed setting (6000)"},
        {18, "9. CPU speed test with PARIS"},
        {20, "Esc"},
    };
    for (const auto& r : rows) EXPECT_EQ(workText(r.row), "     " + std::string(r.text));
    EXPECT_EQ(lastKey, keySpace);
}

TEST_F(SetupMenuTest, BadKeyingToggles) {
    const struct {
        const char* keys;
        int extendedScan;  // pressed before the keys when not 0
        bool expected;
        const char* line;
    } cases[] = {
        {"B\x1b", 0, true, "B. bad keying on"},
        {"Bb\x1b", 0, false, "B. bad keying off"},
        // F8 arrives as 0 and scan code 66, the code of "B": it is no menu choice.
        {"\x1b", 66, false, "B. bad keying off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        settings.badKeying = false;
        if (c.extendedScan) m.pressExtended(c.extendedScan);
        m.typeKeys(c.keys);
        run(runSetupMenu);
        EXPECT_EQ(settings.badKeying, c.expected);
        EXPECT_EQ(workText(12, 6), c.line);
    }
}

TEST_F(SetupMenuTest, NumberOfCharactersEntry) {
    const struct {
        const char* digits;
        int expected;
    } cases[] = {{"3", 5}, {"9999", 900}, {"", 5}, {"185", 185}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        settings.groupCharCount = 180;
        m.typeKeys("3" + std::string(c.digits) + "\r");
        escLater();
        run(runSetupMenu);
        EXPECT_EQ(settings.groupCharCount, c.expected);
        EXPECT_EQ(workText(8, 6),
                  "3. no. of char (" + std::to_string(c.expected) + " character's)");
        EXPECT_NE(screenText(1).find("chars: " + std::to_string(c.expected)), std::string::npos);
    }
}

TEST_F(SetupMenuTest, ToneEntrySoundsTheNewToneForThreeHundredMs) {
    const struct {
        const char* digits;
        int expected;
    } cases[] = {{"12345", 1234}, {"50", 100}, {"1600", 1500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        m.clearTones();
        m.typeKeys("4" + std::string(c.digits) + "\r");
        escLater();
        run(runSetupMenu);
        EXPECT_EQ(settings.toneHz, c.expected);
        std::vector<ToneSegment> segments;
        for (const ToneSegment& t : m.toneSegments()) {
            if (t.hz != 0) segments.push_back(t);
        }
        ASSERT_EQ(segments.size(), 1u);
        EXPECT_EQ(segments[0].hz, c.expected);
        EXPECT_EQ(segments[0].lengthMs, 300);
        EXPECT_EQ(m.currentTone(), 0);
        EXPECT_EQ(workText(9, 6), "4. tone (" + std::to_string(c.expected) + " Hz)");
    }
}

TEST_F(SetupMenuTest, EscInTheInlineEntriesLeavesTheWholeSetup) {
    const struct {
        const char* keys;
        int row;  // the entry's first line
        const char* line;
    } cases[] = {
        {"312\x1b", 10, "The No. of character setting  180 . These are 36  5'er group's."},
        {"41\x1b", 10, "Tone is setting at 800 Hz ."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        markStatusLine();
        m.typeKeys(c.keys);
        run(runSetupMenu);  // no further Esc for the menu: the script would run out
        EXPECT_FALSE(m.keysPending());
        EXPECT_EQ(workText(c.row, 10), c.line);
        EXPECT_EQ(settings.groupCharCount, 180);
        EXPECT_EQ(settings.toneHz, 800);
        EXPECT_TRUE(m.tones().empty());
        EXPECT_TRUE(statusLineUntouched());
        EXPECT_EQ(lastKey, keyEsc);
    }
}

TEST_F(SetupMenuTest, EditorEscReturnsToTheMenu) {
    m.typeKeys(
        "112\x1b"
        "5\x1b"
        "\x1b");
    run(runSetupMenu);
    EXPECT_FALSE(m.keysPending());
    EXPECT_EQ(settings.speedCpm, 75);
    EXPECT_EQ(settings.dashWeight, 100);
    EXPECT_EQ(workText(6, 6), "1. speed (75 character's/min)");
    EXPECT_EQ(lastKey, keySpace);
}

TEST_F(SetupMenuTest, StandardSettingsFromTheMenu) {
    settings.toneHz = 1200;
    m.typeKeys("7\x1b");
    run(runSetupMenu);
    EXPECT_EQ(settings.speedCpm, 60);
    EXPECT_EQ(settings.toneHz, 800);
    EXPECT_EQ(workText(6, 6), "1. speed (60 character's/min)");
}
