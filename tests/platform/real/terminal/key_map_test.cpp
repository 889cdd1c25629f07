/*
 * Checks the translation of curses key codes and plain characters into the codes a PC keyboard
 * gave, where the flag in PcKey tells extended keys from characters. One table covers the keys
 * that have a PC code, a second test those that must give no value. The last test looks in the
 * fallback list for the escape sequences that stand for such keys.
 */
#include "platform/real/terminal/key_map.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

struct KeyCase {
    const char* name;
    // Tells the two number ranges apart: true for a curses KEY_ constant, false for a character
    // code.
    bool isKeyCode;
    std::uint32_t value;
    PcKey expected;
};

TEST(KeyMap, TerminalKeysBecomePcCodes) {
    // Alt-F1 arrives as KEY_F(49), that is 48 + 1, and Shift-F1 as KEY_F(13), that is 12 + 1; both
    // give 104. KEY_F(15) breaks the Shift pattern and gives 86, not 106.
    const KeyCase cases[] = {
        {"F1", true, KEY_F(1), {true, 59}},
        {"F10", true, KEY_F(10), {true, 68}},
        {"Alt-F1", true, KEY_F(49), {true, 104}},
        {"Alt-F2", true, KEY_F(50), {true, 105}},
        {"Alt-F9", true, KEY_F(57), {true, 112}},
        {"Shift-F1 as Alt-F1", true, KEY_F(13), {true, 104}},
        {"Shift-F2 as Alt-F2", true, KEY_F(14), {true, 105}},
        {"Shift-F9 as Alt-F9", true, KEY_F(21), {true, 112}},
        {"Shift-F3 keeps its own code", true, KEY_F(15), {true, 86}},
        {"Up", true, KEY_UP, {true, 72}},
        {"Down", true, KEY_DOWN, {true, 80}},
        {"Left", true, KEY_LEFT, {true, 75}},
        {"Right", true, KEY_RIGHT, {true, 77}},
        {"PgUp", true, KEY_PPAGE, {true, 73}},
        {"PgDn", true, KEY_NPAGE, {true, 81}},
        {"Home", true, KEY_HOME, {true, 71}},
        {"End", true, KEY_END, {true, 79}},
        {"Backspace key", true, KEY_BACKSPACE, {false, 8}},
        {"DEL byte", false, 127, {false, 8}},
        {"Ctrl-H", false, 8, {false, 8}},
        {"keypad Enter", true, KEY_ENTER, {false, 13}},
        {"Return", false, 13, {false, 13}},
        {"line feed", false, 10, {false, 13}},
        {"Esc", false, 27, {false, 27}},
        {"Ctrl-C is a key", false, 3, {false, 3}},
        {"letter", false, 'a', {false, 'a'}},
        {"a-umlaut", false, 0xE4, {false, 132}},
        {"O-umlaut", false, 0xD6, {false, 153}},
        {"sharp s", false, 0xDF, {false, 225}},
    };
    for (const auto& c : cases) {
        const auto key = pcKeyFromTerminal(c.isKeyCode, c.value);
        // Must stop the test, because the next line dereferences the optional.
        ASSERT_TRUE(key.has_value()) << c.name;
        EXPECT_EQ(*key, c.expected) << c.name;
    }
}

TEST(KeyMap, KeysThePcLackedGiveNothing) {
    EXPECT_FALSE(pcKeyFromTerminal(false, 0x20AC).has_value());  // euro sign
    // Curses delivers mouse and resize events as key codes too, although no key was pressed.
    EXPECT_FALSE(pcKeyFromTerminal(true, KEY_MOUSE).has_value());
    EXPECT_FALSE(pcKeyFromTerminal(true, KEY_RESIZE).has_value());
}

TEST(KeyMap, FallbackSequencesCoverHomeEndAndShiftedFunctionKeys) {
    const struct {
        const char* bytes;
        int key;
    } wanted[] = {{"\033[1~", KEY_HOME},    {"\033[4~", KEY_END},      {"\033[1;2P", KEY_F(13)},
                  {"\033[1;3Q", KEY_F(50)}, {"\033[20;3~", KEY_F(57)}, {"\033[A", KEY_UP}};
    for (const auto& w : wanted) {
        bool found = false;
        for (const auto& s : fallbackKeySequences())
            if (std::strcmp(s.bytes, w.bytes) == 0) found = s.cursesKey == w.key;
        // The + 1 skips the Esc byte, so a failure message does not send a live escape sequence to
        // the terminal.
        EXPECT_TRUE(found) << w.bytes + 1;
    }
}

}  // namespace
