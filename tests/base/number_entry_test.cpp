#include "base/number_entry.h"

#include <gtest/gtest.h>

#include "base/screen_frame.h"
#include "platform/keyboard.h"
#include "platform/text_console.h"
#include "support/program_fixture.h"

class NumberEntryTest : public ProgramTest {};

namespace {
// Four-digit entry at (44,12) limited to 100..1500, as the tone entry has it.
const NumberEntry toneLike{44, 12, 4, 100, 1500};
// Three digits that end the entry, Backspace blanking eleven cells from column 32, no range.
const NumberEntry keyerLike{33, 16, 3, 0, 999, true, 32, 11};
}  // namespace

TEST_F(NumberEntryTest, DigitsRangeEscAndEnding) {
    const struct {
        const char* name;
        NumberEntry entry;
        const char* keys;
        bool accepted;
        int expected;       // the field afterwards (old value 777)
        const char* shown;  // the text at the input column afterwards
    } cases[] = {
        {"fifth digit dropped", toneLike, "12345\r", true, 1234, "1234"},
        {"below the range", toneLike, "50\r", true, 100, "50"},
        {"above the range", toneLike, "9999\r", true, 1500, "9999"},
        {"empty entry gives the lower limit", toneLike, "\r", true, 100, ""},
        {"letters and Backspace ignored", toneLike, "1a\b6x00\r", true, 1500, "1600"},
        {"Esc keeps the old value", toneLike, "12\x1b", false, 777, "12"},
        {"ends with the third digit", keyerLike, "123", true, 123, "123"},
        {"Backspace removes a digit", keyerLike, "12\b5\r", true, 15, "15"},
        {"Backspace on empty", keyerLike, "\b\b7\r", true, 7, "7"},
        {"Enter alone gives 0", keyerLike, "\r", true, 0, ""},
        {"Esc after Backspace", keyerLike, "4\b\x1b", false, 777, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        selectWorkWindow();
        clearWindow();
        m.typeKeys(c.keys);
        std::int16_t field = 777;
        bool accepted = false;
        run([&] { accepted = readNumber(field, c.entry); });
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(field, c.expected);
        EXPECT_EQ(workText(c.entry.row, c.entry.column), c.shown);
        EXPECT_FALSE(m.keysPending());
    }
}

TEST_F(NumberEntryTest, ExtendedKeyIsReadWholeNotTakenForADigit) {
    // Alt-M arrives as 0 and scan code 50, the code of "2".
    m.pressExtended(50);
    m.typeKeys("7\r");
    std::int16_t field = 0;
    run([&] { readNumber(field, toneLike); });
    EXPECT_EQ(field, 100);
    m.pressExtended(50);
    m.typeKeys("7\r");
    run([&] { readNumber(field, keyerLike); });
    EXPECT_EQ(field, 7);
}
