#include "setup/setting_editors.h"

#include <gtest/gtest.h>

#include "base/program_state.h"
#include "base/screen_frame.h"
#include "base/settings.h"
#include "platform/text_console.h"
#include "support/program_fixture.h"

class SettingEditorsTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        drawScreenFrame();
    }
};

// A word counts as five characters and the result is rounded to the nearest: 62 / 5 = 12.4 gives
// 12, 63 / 5 = 12.6 gives 13.
TEST_F(SettingEditorsTest, SpeedLineShowsWordsPerMinute) {
    const struct {
        int speed;
        const char* line;
    } cases[] = {
        {75, "The speed setting now: 75 character/min (15 WPM)"},
        {62, "The speed setting now: 62 character/min (12 WPM)"},
        {63, "The speed setting now: 63 character/min (13 WPM)"},
    };
    for (const auto& c : cases) {
        settings.speedCpm = static_cast<std::int16_t>(c.speed);
        // Esc leaves the editor without a redraw, so its text can still be read from the window
        // after run() returns.
        m.typeKeys("\x1b");
        run(editSpeed);
        EXPECT_EQ(workText(10, 10), c.line);
        EXPECT_EQ(workText(12, 10), "Please input the new speed:");
        EXPECT_EQ(workText(15, 10), "Esc");
    }
}

// Digits beyond the field's width are dropped, so 123 becomes 12 for the letter space. The range
// is applied at Enter, which is why 456 is still on screen while 300 is stored. An empty entry
// ends at the lower limit.
TEST_F(SettingEditorsTest, EntriesAreLimitedToTheirRanges) {
    const struct {
        const char* name;
        void (*editor)();
        std::int16_t Settings::*field;
        const char* keys;
        int expected;
        const char* shown;  // the digits on screen when Enter comes
        const char* firstLine;
        int inputColumn;
    } cases[] = {
        {"speed high", editSpeed, &Settings::speedCpm, "456\r", 300, "456",
         "The speed setting now: 75 character/min (15 WPM)", 38},
        {"speed empty", editSpeed, &Settings::speedCpm, "\r", 10, "",
         "The speed setting now: 75 character/min (15 WPM)", 38},
        {"space two digits", editLetterSpace, &Settings::letterSpace, "123\r", 12, "12",
         "Space between letters is in this time 3 dot's.", 38},
        {"space low", editLetterSpace, &Settings::letterSpace, "1\r", 2, "1",
         "Space between letters is in this time 3 dot's.", 38},
        {"space Backspace ignored", editLetterSpace, &Settings::letterSpace, "1\b5\r", 15, "15",
         "Space between letters is in this time 3 dot's.", 38},
        {"dash low", editDashWeight, &Settings::dashWeight, "30\r", 50, "30",
         "The setting dot to dash is normaly 1:3 = 100% and now are 100%", 40},
        {"dash high", editDashWeight, &Settings::dashWeight, "250\r", 200, "250",
         "The setting dot to dash is normaly 1:3 = 100% and now are 100%", 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has stored its own value, but the expected first lines name the defaults
        // 75, 3 and 100.
        applyStartDefaults();
        recomputeDotUnit();
        // The screen as the editor leaves it when Enter comes: seen while the key is awaited.
        std::string firstLine, typed;
        // Each call overwrites the captured text, so the last one before Enter is what counts.
        m.onTimeAdvanced = [&](std::int64_t) {
            firstLine = workText(10, 10);
            typed = workText(12, c.inputColumn);
        };
        const std::string keys = c.keys;
        m.typeKeys(keys.substr(0, keys.size() - 1));
        // Enter comes a second after the digits, so the clock advances while the complete entry
        // stands on the screen.
        m.typeKeys("\r", m.nowMs() + 1000);
        run(c.editor);
        // The hook holds references to locals of this pass and has to go before they do.
        m.onTimeAdvanced = nullptr;
        EXPECT_EQ(settings.*c.field, c.expected);
        EXPECT_EQ(firstLine, c.firstLine);
        EXPECT_EQ(typed, c.shown);
        // The frame is drawn again: the status line shows the new value, the window is empty.
        EXPECT_EQ(workText(10), "");
    }
}

// The dot unit is 6000 / speed at the default timing factor and must follow the limited value, not
// the typed one: 456 is held to 300, giving 20.
TEST_F(SettingEditorsTest, SpeedEntrySetsTheDotUnit) {
    const struct {
        const char* keys;
        int speed, dotUnit;
    } cases[] = {{"456\r", 300, 20}, {"\r", 10, 600}, {"120\r", 120, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        m.typeKeys(c.keys);
        run(editSpeed);
        EXPECT_EQ(settings.speedCpm, c.speed);
        EXPECT_EQ(settings.dotUnit, c.dotUnit);
        EXPECT_NE(screenText(1).find("speed: " + std::to_string(c.speed) + "+"), std::string::npos);
    }
}

TEST_F(SettingEditorsTest, EscKeepsTheValueAndTheScreen) {
    const struct {
        void (*editor)();
        std::int16_t Settings::*field;
        int inputColumn;
    } cases[] = {
        {editSpeed, &Settings::speedCpm, 38},
        {editLetterSpace, &Settings::letterSpace, 38},
        {editDashWeight, &Settings::dashWeight, 40},
    };
    for (const auto& c : cases) {
        const std::int16_t old = settings.*c.field;
        // Stands for the menu choice that opened the editor; the editor's own Esc must not replace
        // it.
        lastKey = '1';
        m.typeKeys("12\x1b");
        run(c.editor);
        EXPECT_EQ(settings.*c.field, old);
        EXPECT_EQ(settings.dotUnit, 80);
        EXPECT_EQ(lastKey, '1');
        EXPECT_EQ(workText(12, c.inputColumn), "12");  // not cleared: no frame redraw
    }
}
