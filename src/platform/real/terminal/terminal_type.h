// Whether the program can run in the terminal it was started in.
#pragma once

#include <optional>
#include <string>

// Why not, as one line for the user that says what to do: standard input or output is no
// terminal, TERM is not set, curses does not know the type, or the type cannot place the
// cursor. Nothing when it can.
std::optional<std::string> terminalProblem();
