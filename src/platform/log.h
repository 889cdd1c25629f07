// The run's log: standard error, which is the log file while the full-screen program runs and
// the terminal before and after it. Every message of the program's own goes through logLine.
#pragma once

#include <string_view>

// "zam-morse: ", the text and a line feed, written at once.
void logLine(std::string_view text);
