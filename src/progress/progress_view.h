// The progress view: the figures of the practice history of the current folder printed
// without the full-screen interface, in the rows of an 80 x 25 terminal: the minutes of each
// day as a calendar of weeks, speed and errors per week, the characters missed most often,
// totals. Or the weekly table tab-separated, for plotting.
#pragma once

#include <string>

#include "platform/machine.h"

struct ProgressRequest {
    CalendarTime today;     // the calendar ends on this day
    bool sinceSet = false;  // lines dated before since are left out
    CalendarTime since;
    bool tsv = false;         // the weekly table, tab-separated, every week practised
    bool colour = false;      // ANSI colours for a terminal
    bool characters = false;  // the per-character figures alone (with tsv: one line each)
    bool fist = false;        // the sending figures alone (with tsv: one line a keyer run)
};

struct ProgressView {
    std::string text;
    bool readFailed = false;  // the history is there but cannot be read
};

ProgressView progressView(const ProgressRequest& request);

// zam-morse --progress [--since YYYY-MM-DD] [--characters | --fist] [--tsv]: the arguments after
// --progress. Prints the view and returns the exit status.
int progressCommand(int argc, const char* const* argv);
