/*
 * Turns what curses read into PC key codes. A key code is tried as Backspace or Enter, then in the
 * editing key table, then in the function key ranges; a character is tried as ASCII, then as
 * CP437. What matches nothing yields no key. The fallback sequences, once registered with curses,
 * come back here as key codes.
 */
#include "platform/real/terminal/key_map.h"

#include <curses.h>

#include <array>

#include "platform/keyboard.h"
#include "platform/models/cp437.h"

namespace {

struct CursesToScan {
    int cursesKey;
    int scan;
};

// F1..F10 are 59..68 and Alt-F1..F10 104..113 on the PC. Desktops take Alt-F1/F2 for
// themselves, so Shift-F1, Shift-F2 and Shift-F9 deliver the Alt codes the program asks for.
// curses numbers Shift-Fn as KEY_F(n + 12), Ctrl-Fn as KEY_F(n + 24), Alt-Fn as KEY_F(n + 48).
constexpr int shiftF = 12, ctrlF = 24, altF = 48;
constexpr int pcShiftF1 = 84, pcCtrlF1 = 94, pcAltF1 = 104, pcF11 = 133, pcF12 = 134;

// Keypad keys share codes with the editing keys: KEY_A1 gives the same as KEY_HOME.
constexpr std::array<CursesToScan, 16> editingKeys = {{
    {KEY_UP, scanUp},
    {KEY_DOWN, scanDown},
    {KEY_LEFT, scanLeft},
    {KEY_RIGHT, scanRight},
    {KEY_PPAGE, scanPgUp},
    {KEY_NPAGE, scanPgDn},
    {KEY_HOME, scanHome},
    {KEY_END, scanEnd},
    {KEY_IC, 82},
    {KEY_DC, 83},
    {KEY_A1, scanHome},
    {KEY_A3, scanPgUp},
    {KEY_B2, 76},
    {KEY_C1, scanEnd},
    {KEY_C3, scanPgDn},
    {KEY_BTAB, 15},
}};

// Ctrl-F1 has n = 25 and gives 94; Shift-F3 has n = 15 and gives 86. Numbers between the ranges,
// such as 23 and 24 for Shift-F11 and Shift-F12, give nothing.
std::optional<int> functionKeyScan(int cursesKey) {
    const int n = cursesKey - KEY_F0;
    if (n >= 1 && n <= 10) return scanF1 + n - 1;
    if (n == 11) return pcF11;
    if (n == 12) return pcF12;
    const int shifted = n - shiftF;
    // Must come before the general Shift range, which would turn Shift-F9 into 92 instead of 112.
    if (shifted == 1 || shifted == 2 || shifted == 9) return pcAltF1 + shifted - 1;
    if (shifted >= 1 && shifted <= 10) return pcShiftF1 + shifted - 1;
    if (n - ctrlF >= 1 && n - ctrlF <= 10) return pcCtrlF1 + n - ctrlF - 1;
    if (n - altF >= 1 && n - altF <= 10) return pcAltF1 + n - altF - 1;
    return std::nullopt;
}

std::optional<PcKey> fromKeyCode(int cursesKey) {
    if (cursesKey == KEY_BACKSPACE) return PcKey{false, keyBackspace};
    if (cursesKey == KEY_ENTER) return PcKey{false, keyEnter};
    for (const auto& k : editingKeys)
        if (k.cursesKey == cursesKey) return PcKey{true, k.scan};
    if (const auto scan = functionKeyScan(cursesKey)) return PcKey{true, *scan};
    return std::nullopt;
}

constexpr char32_t asciiDelete = 127, lineFeed = 10;

std::optional<PcKey> fromCharacter(char32_t c) {
    // Both checks stand before the ASCII range, which would pass 127 and 10 through unchanged.
    if (c == asciiDelete) return PcKey{false, keyBackspace};
    if (c == lineFeed) return PcKey{false, keyEnter};
    if (c < 0x80) return PcKey{false, static_cast<int>(c)};
    if (const auto b = unicodeToCp437(c)) return PcKey{false, *b};
    return std::nullopt;
}

// The array size must equal the number of entries: a spare one would hold a null pointer as its
// sequence.
constexpr std::array<KeySequence, 20> fallbacks = {{
    {"\033[1~", KEY_HOME},    {"\033[4~", KEY_END},     {"\033[H", KEY_HOME},
    {"\033[F", KEY_END},      {"\033OH", KEY_HOME},     {"\033OF", KEY_END},
    {"\033[7~", KEY_HOME},    {"\033[8~", KEY_END},     {"\033[A", KEY_UP},
    {"\033[B", KEY_DOWN},     {"\033[C", KEY_RIGHT},    {"\033[D", KEY_LEFT},
    {"\033[1;2P", KEY_F(13)}, {"\033[1;2Q", KEY_F(14)}, {"\033[20;2~", KEY_F(21)},
    {"\033[1;3P", KEY_F(49)}, {"\033[1;3Q", KEY_F(50)}, {"\033[20;3~", KEY_F(57)},
    {"\033[[A", KEY_F(1)},    {"\033[[B", KEY_F(2)},
}};

}  // namespace

// The flag is needed because the two number ranges overlap: 259 is KEY_UP as a key code but U+0103
// as a character.
std::optional<PcKey> pcKeyFromTerminal(bool isKeyCode, std::uint32_t value) {
    if (isKeyCode) return fromKeyCode(static_cast<int>(value));
    return fromCharacter(static_cast<char32_t>(value));
}

std::span<const KeySequence> fallbackKeySequences() {
    return fallbacks;
}
