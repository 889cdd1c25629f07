// What follows an Esc that curses did not turn into a key: the rest of a key sequence the
// terminal type does not list (Menu, F13..F20, keypad keys with Ctrl, Alt with a key) or a
// mouse report in an encoding curses does not read for this terminal type. Such a sequence is
// taken whole, so that none of it reaches the program as keys.
#pragma once

#include <optional>
#include <string_view>

#include "platform/real/terminal/mouse_tracker.h"

struct EscapeTail {
    bool complete = false;  // false: more characters belong to the sequence
    std::optional<ButtonReport> mouse;
};

// A tail longer than this is no sequence a terminal sends; it is taken as complete.
constexpr std::size_t longestEscapeTail = 32;

// tail: the characters after the Esc so far, none of them an Esc.
EscapeTail readEscapeTail(std::u32string_view tail);
