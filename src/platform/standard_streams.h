// Standard output for the commands that print without the full-screen interface, and
// standard error, which is the run's log while the program runs.
#pragma once

#include <string_view>

void writeStandardOutput(std::string_view text);
bool standardOutputIsTerminal();
// One line to standard error (the log file while the full-screen program runs).
void writeStandardErrorLine(std::string_view text);
