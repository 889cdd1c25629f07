// Terminal keys as the PC keyboard delivered them: ordinary keys as CP437 codes, extended keys
// as 0 followed by the PC scan code.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

struct PcKey {
    bool extended = false;  // true: deliver 0, then code
    int code = 0;
    bool operator==(const PcKey&) const = default;
};

// What wget_wch returned: a curses key code (isKeyCode) or a Unicode character. Nothing for a
// key the PC had no code for (and for KEY_MOUSE / KEY_RESIZE, which are not keys).
std::optional<PcKey> pcKeyFromTerminal(bool isKeyCode, std::uint32_t value);

// Sequences that real terminals and tmux send but some terminfo entries lack.
struct KeySequence {
    const char* bytes;
    int cursesKey;
};
std::span<const KeySequence> fallbackKeySequences();
