// The sending figures of the progress view, from the fist history: per week the median
// dash-to-dot ratio, letter gap and spreads of the keyer runs; or every run tab-separated.
#pragma once

#include <string>
#include <vector>

#include "platform/line_file.h"
#include "progress/fist_history.h"

struct FistRuns {
    std::vector<FistHistoryEntry> runs;  // in the file's order
    long long damaged = 0;               // lines skipped
};

// Reads the fist history of the current folder; runs dated before the since day (a day
// number from 1970-01-01) are left out.
LineFileRead readFistRuns(int since, FistRuns& runs);

// The heading and the last weeks (at most maxWeeks) with a run; empty without runs.
std::string sendingSection(const FistRuns& runs, int maxWeeks, bool colour);
// time, wpm, dot_ms, dash_ratio, element_gap, letter_gap, word_gap, dash_cv, dot_cv: the header
// and one line a run.
std::string fistTsv(const FistRuns& runs);
