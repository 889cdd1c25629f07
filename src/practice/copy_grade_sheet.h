// The graded copy: what was sent over what was typed under the column ruler, each mismatch in
// its colour, the figures and confusions of the run, to print or save like any sheet.
#pragma once

#include <string_view>

#include "sending/copy_grading.h"

struct GradedRun {
    std::vector<AlignedPair> alignment;
    CopyGrade grade;
    int seconds = 1;
};

// Aligns and grades a copy (both sides are normalized first).
GradedRun gradeRun(std::string_view sent, std::string_view typed, int seconds);
// The sheet until a key other than P, S, PgUp and PgDn.
void showGradeSheet(const GradedRun& run, std::string_view title);
// The figures line of the sheet: "sent 60  right 57 ..." with the speed of the run.
std::string gradeFigures(const GradedRun& run);
