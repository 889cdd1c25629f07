/*
 * Checks how the characters after an Esc are split off as one sequence and which mouse report, if
 * any, they carry. A helper offers ever longer prefixes of a tail to readEscapeTail and stops at
 * the first one called complete, so the table can state the exact length. The last test covers the
 * two limits: prefixes that must keep waiting, and input that never finishes by itself.
 */
#include "platform/real/terminal/escape_sequence.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds the tail one character at a time, as the terminal reader does: where does the
// sequence end, and what mouse report does it carry?
struct Ending {
    std::size_t length = 0;  // 0: still incomplete after the whole tail
    std::optional<ButtonReport> mouse;
};

Ending endingOf(const std::u32string& tail) {
    // Starts at one character and returns at the first complete prefix, so characters after the
    // sequence, such as the trailing x in many cases, must not be counted.
    for (std::size_t n = 1; n <= tail.size(); ++n) {
        const EscapeTail t = readEscapeTail(std::u32string_view(tail).substr(0, n));
        if (t.complete) return {n, t.mouse};
    }
    return {};
}

constexpr int allButtons = mouseLeftButton | mouseMiddleButton | mouseRightButton;

// One table row. The mouse field stays empty where the sequence is still consumed but yields no
// button report, as with the wheel or a malformed number.
struct TailCase {
    const char* name;
    std::u32string tail;  // after the Esc
    std::size_t length;   // where the sequence ends
    std::optional<ButtonReport> mouse;
};

TEST(EscapeSequence, KeysAndReportsAreTakenWholeAndMouseReportsRead) {
    // Reports count cells from 1, ButtonReport from 0: "[<0;40;12M" is 10 characters long and
    // gives column 39, row 11. X10 adds 32 to each value as well, so '*' (42) becomes column 9 and
    // '%' (37) row 4. In the SGR button number Shift adds 4, which is why 4 still means the left
    // button.
    const TailCase cases[] = {
        {"Menu key", U"[29~x", 4, std::nullopt},
        {"Shift-F3 (F15) under screen", U"[1;2Rx", 5, std::nullopt},
        {"F18 of rxvt", U"[32~x", 4, std::nullopt},
        {"Ctrl with keypad +", U"O5kx", 3, std::nullopt},
        {"keypad + in application mode", U"Okx", 2, std::nullopt},
        {"Linux console F1", U"[[Ax", 3, std::nullopt},
        {"Alt-x", U"xy", 1, std::nullopt},
        {"a control character breaks a sequence off", U"[1;2\x01x", 5, std::nullopt},
        {"SGR left press at 40, 12", U"[<0;40;12Mx", 10,
         ButtonReport{mouseLeftButton, true, 39, 11}},
        {"SGR left release", U"[<0;40;12mx", 10, ButtonReport{mouseLeftButton, false, 39, 11}},
        {"SGR middle press", U"[<1;3;4M", 8, ButtonReport{mouseMiddleButton, true, 2, 3}},
        {"SGR right press", U"[<2;3;4M", 8, ButtonReport{mouseRightButton, true, 2, 3}},
        {"SGR wheel is no button", U"[<64;3;4M", 9, std::nullopt},
        {"SGR motion is no press", U"[<32;3;4M", 9, std::nullopt},
        {"SGR with Shift held", U"[<4;3;4M", 8, ButtonReport{mouseLeftButton, true, 2, 3}},
        {"SGR without a row", U"[<0;3M", 6, std::nullopt},
        {"SGR at cell 0", U"[<0;0;4M", 8, std::nullopt},
        {"SGR with a bad number", U"[<0;3:1;4M", 10, std::nullopt},
        {"urxvt encoding, not asked for", U"[32;3;4Mx", 8, std::nullopt},
        {"X10 left press at 1, 1", U"[M !!x", 5, ButtonReport{mouseLeftButton, true, 0, 0}},
        {"X10 middle press at 10, 5", U"[M!*%", 5, ButtonReport{mouseMiddleButton, true, 9, 4}},
        {"X10 release of any button", U"[M#*%", 5, ButtonReport{allButtons, false, 9, 4}},
        {"X10 wheel", U"[M`*%", 5, std::nullopt},
        {"X10 report of a cell before the screen", U"[M  !", 5, std::nullopt},
    };
    for (const TailCase& c : cases) {
        const Ending e = endingOf(c.tail);
        EXPECT_EQ(e.length, c.length) << c.name;
        EXPECT_EQ(e.mouse.has_value(), c.mouse.has_value()) << c.name;
        // Compares the fields only when both sides hold a report; a report on one side alone has
        // already failed the check above.
        if (e.mouse && c.mouse) {
            EXPECT_EQ(e.mouse->buttons, c.mouse->buttons) << c.name;
            EXPECT_EQ(e.mouse->pressed, c.mouse->pressed) << c.name;
            EXPECT_EQ(e.mouse->column, c.mouse->column) << c.name;
            EXPECT_EQ(e.mouse->row, c.mouse->row) << c.name;
        }
    }
}

TEST(EscapeSequence, UnfinishedSequencesWaitAndEndlessOnesEnd) {
    // Each of these could still grow into a valid sequence; "[M !" for instance has its button and
    // column but lacks the row.
    for (const std::u32string tail : {U"[", U"[1;2", U"O", U"O5", U"[<0;40;12", U"[M", U"[M !"})
        EXPECT_FALSE(readEscapeTail(tail).complete) << tail.size();
    EXPECT_FALSE(readEscapeTail(U"").complete);
    // These 61 characters never bring a final character, so only the length limit can end them.
    // The limit must stay below 61, or endingOf would return 0 here.
    const std::u32string endless = U"[" + std::u32string(60, U'1');
    EXPECT_EQ(endingOf(endless).length, longestEscapeTail + 1);
}

}  // namespace
