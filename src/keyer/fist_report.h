// The fist report after a keyer run: histograms of the key-down and key-up lengths in the
// student's own dot, the figures, plain advice on what to change and the characters whose
// shape broke; its figures go into the fist history.
#pragma once

#include <string>
#include <vector>

#include "keyer/fist_figures.h"

// After a run: the report (when the setting is on and the run keyed enough elements) and its
// line in the fist history; any key leaves it.
void fistReportAfterRun(const FistRecord& record);

void runFistReport(const FistRecord& record, const FistFigures& figures);

// A histogram's rows, top first, as CP437 block characters: lengths in dots, one bin every
// binDots from 0, the last bin holding everything longer; the tallest bin fills every row.
std::vector<std::string> histogramRows(const std::vector<double>& lengthsInDots, int bins,
                                       double binDots, int rows);
