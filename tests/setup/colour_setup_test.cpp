#include "setup/colour_setup.h"

#include <gtest/gtest.h>

#include "base/screen_frame.h"
#include "base/settings.h"
#include "platform/keyboard.h"
#include "platform/text_console.h"
#include "support/program_fixture.h"

class ColourSetupTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        drawScreenFrame();
    }
    // Row 1 still begins with the marker written by the test unless the frame was drawn over it.
    bool frameRedrawn() const { return screenText(1).rfind("untouched", 0) != 0; }
};

TEST_F(ColourSetupTest, DigitRulesRefusalsUndoAndEsc) {
    const struct {
        const char* name;
        const char* keys;  // the last key comes a second later, when the screen stands
        int textColor, textBackColor;
        bool boxShown, frameRedrawn;
    } cases[] = {
        {"yellow on blue", "2142", 14, 1, false, true},
        {"07 refused on 8", "20781", 7, 0, false, true},
        {"03 on 3, N undoes", "2033N", 10, 1, true, true},
        {"03 on 3, n undoes", "2033n", 10, 1, true, true},
        {"06 on 5 asks", "2065y", 6, 4, true, true},
        {"05 on 5 asks", "2055x", 5, 4, true, true},
        {"4 on 7 asks", "2047 ", 4, 6, true, true},
        {"after 1 only 0..5", "21678932", 13, 1, false, true},
        {"first digit 0 or 1 only", "29a142", 14, 1, false, true},
        {"background 0 and 9 refused", "214092", 14, 1, false, true},
        {"other choice keys redraw the choice", "x92142", 14, 1, false, true},
        {"Esc at the choice", "\x1b", 10, 1, false, false},
        {"Esc at the first digit", "2\x1b", 10, 1, false, false},
        {"Esc at the second digit", "21\x1b", 10, 1, false, false},
        {"Esc at the background prompt", "214\x1b", 10, 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        applyStartDefaults();
        drawScreenFrame();
        setWindow(1, 1, 80, 1);
        writeAt(1, 1, "untouched");
        selectWorkWindow();
        bool boxShown = false;
        m.onTimeAdvanced = [&](std::int64_t) {
            boxShown = screenContains("These are the color of your choise!!!");
        };
        const std::string keys = c.keys;
        m.typeKeys(keys.substr(0, keys.size() - 1), m.nowMs() + 1);
        m.typeKeys(keys.substr(keys.size() - 1), m.nowMs() + 1000);
        run(runColourSetup);
        m.onTimeAdvanced = nullptr;
        EXPECT_FALSE(m.keysPending());
        EXPECT_EQ(settings.textColor, c.textColor);
        EXPECT_EQ(settings.textBackColor, c.textBackColor);
        EXPECT_EQ(settings.infoTextColor, 11);
        EXPECT_EQ(settings.infoBackColor, 2);
        EXPECT_EQ(boxShown, c.boxShown);
        EXPECT_EQ(frameRedrawn(), c.frameRedrawn);
        if (c.frameRedrawn) {
            const Cell& cell = screen().at(40, 12);
            EXPECT_EQ(foregroundOf(cell.attribute), c.textColor);
            EXPECT_EQ(backgroundOf(cell.attribute), c.textBackColor);
        }
    }
}

TEST_F(ColourSetupTest, KeyWaitingOnEntryIsDiscarded) {
    m.typeKeys("x2142");
    run(runColourSetup);
    EXPECT_EQ(settings.textColor, 14);
}

TEST_F(ColourSetupTest, InfotextChangesTheStatusLine) {
    m.typeKeys("1142", 1);
    run(runColourSetup);
    EXPECT_EQ(settings.infoTextColor, 14);
    EXPECT_EQ(settings.infoBackColor, 1);
    EXPECT_EQ(settings.textColor, 10);
    const Cell& status = screen().at(2, 1);
    EXPECT_EQ(status.character, 's');
    EXPECT_EQ(foregroundOf(status.attribute), 14);
    EXPECT_EQ(backgroundOf(status.attribute), 1);
    EXPECT_EQ(backgroundOf(screen().at(40, 12).attribute), 1);
}

TEST_F(ColourSetupTest, SampleGridAndPrompts) {
    m.typeKeys("21\x1b", 1);  // Esc leaves the grid standing
    run(runColourSetup);
    EXPECT_EQ(workText(2, 27), "Change color text and background");
    EXPECT_EQ(workText(5, 17), "00 01 02 03 04 05 06 07 08 09 10 11 12 13 14 15");
    EXPECT_EQ(workText(4, 36), "Textcolor");
    EXPECT_EQ(workText(9, 7).substr(0, 7), "ground-");
    EXPECT_EQ(workText(15, 16), "Textcolor        00-15 : 1");
    EXPECT_EQ(workText(19, 16), "Esc");
    for (int b = 0; b < 8; ++b) {
        const int row = 6 + b + 1;  // screen row
        const Cell& label = screen().at(16, row);
        EXPECT_EQ(label.character, '1' + b);
        EXPECT_EQ(foregroundOf(label.attribute), 10);
        EXPECT_EQ(backgroundOf(label.attribute), 1);
        for (int t = 0; t < 16; ++t) {
            const Cell& cell = screen().at(18 + 3 * t, row);
            EXPECT_EQ(cell.character, 'M');
            EXPECT_EQ(foregroundOf(cell.attribute), t);
            EXPECT_EQ(backgroundOf(cell.attribute), b);
        }
    }
}

TEST_F(ColourSetupTest, PoorContrastShowsTheSamplePageAndTheBox) {
    std::string page;
    Cell corner, boxCell;
    m.onTimeAdvanced = [&](std::int64_t) {
        page = screenDump();
        corner = screen().at(1, 2);
        boxCell = screen().at(11, 10);
    };
    m.typeKeys("2033", 1);
    m.typeKeys("N", 1000);
    run(runColourSetup);
    // 1998 sample characters scroll the 23-row window by two rows: it starts with the 161st.
    EXPECT_EQ(corner.character, 33 + 160);
    EXPECT_EQ(foregroundOf(corner.attribute), 3);
    EXPECT_EQ(backgroundOf(corner.attribute), 2);
    EXPECT_EQ(boxCell.character, 0xC9);  // ╔
    EXPECT_EQ(foregroundOf(boxCell.attribute), 14);
    EXPECT_EQ(backgroundOf(boxCell.attribute), 1);
    EXPECT_NE(page.find("╔════════════════════════════════════════════════════════════╗"),
              std::string::npos);
    EXPECT_NE(page.find(" ║              Else press quick \"N\" for NO!!!                ║"),
              std::string::npos);
}
