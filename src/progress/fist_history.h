// The figures of every fist report, one tab-separated line a keyer run, in a hidden file beside
// the practice history, so that a student's sending can be followed over the weeks
// (zam-morse --progress) and read by scripts (--progress --fist --tsv prints these lines).
#pragma once

#include <string>
#include <string_view>

#include "platform/machine.h"

inline constexpr const char* fistHistoryFileName = ".zam-morse-fist.tsv";

struct FistHistoryEntry {
    CalendarTime time;
    int wpm = 0;
    double dotMs = 0;
    double dashRatio = 0;
    double elementGap = 0;
    double letterGap = 0;
    double wordGap = 0;
    double dashCv = 0;
    double dotCv = 0;
};

extern const std::string_view fistHistoryHeader;  // the first line, with its line end

// Appends the run's figures, stamped with the machine's local time; a file that cannot be
// written is said once a run on standard error.
void recordFistHistory(FistHistoryEntry entry);
void resetFistHistory();

std::string fistHistoryLine(const FistHistoryEntry& entry);  // with its line end
// False for the header and for a damaged line.
bool parseFistHistoryLine(std::string_view line, FistHistoryEntry& entry);
