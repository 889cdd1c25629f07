/*
 * Reads the keyer runs of the fist history and condenses them into weekly medians or writes them
 * out tab-separated. readFistRuns collects the entries in file order, and sendingSection and
 * fistTsv work from that collection alone. sendingSection groups the runs by their Monday in an
 * ordered map, so the latest weeks stand at its end.
 */
#include "progress/sending_view.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "base/setting_text.h"
#include "progress/progress_figures.h"

namespace {

constexpr std::size_t longestLine = 200;
constexpr const char* headingColour = "\x1b[1m";
constexpr const char* noColour = "\x1b[0m";

struct WeekRuns {
    std::vector<double> dashRatio, letterGap, dotCv, dashCv;
};

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string columns(const char* week, const std::string& runs, const std::string& ratio,
                    const std::string& letter, const std::string& dotSpread,
                    const std::string& dashSpread) {
    // A row with fitting fields has 65 bytes; snprintf cuts anything beyond the buffer.
    char row[120];
    std::snprintf(row, sizeof row, "  %-9s %5s %9s %11s %11s %12s\n", week, runs.c_str(),
                  ratio.c_str(), letter.c_str(), dotSpread.c_str(), dashSpread.c_str());
    return row;
}

std::string weekRow(const std::string& week, const WeekRuns& w) {
    return columns(week.c_str(), std::to_string(w.dashRatio.size()),
                   decimals(median(w.dashRatio), 2), decimals(median(w.letterGap), 2),
                   decimals(median(w.dotCv), 1) + " %", decimals(median(w.dashCv), 1) + " %");
}

}  // namespace

LineFileRead readFistRuns(int since, FistRuns& runs) {
    return forEachLine(fistHistoryFileName, longestLine, [&](std::string_view line, bool cut) {
        // The header constant ends in a newline that the lines passed here lack.
        if (line.empty() || line == fistHistoryHeader.substr(0, fistHistoryHeader.size() - 1))
            return;
        FistHistoryEntry entry;
        // Counted whatever the since day, as an unparsed line has no date to compare.
        if (cut || !parseFistHistoryLine(line, entry)) {
            ++runs.damaged;
            return;
        }
        if (dayNumber(entry.time) >= since) runs.runs.push_back(entry);
    });
}

std::string sendingSection(const FistRuns& runs, int maxWeeks, bool colour) {
    // textView may pass zero or less when no rows are free.
    if (runs.runs.empty() || maxWeeks < 1) return {};
    std::map<int, WeekRuns> weeks;
    for (const FistHistoryEntry& e : runs.runs) {
        WeekRuns& w = weeks[mondayOf(dayNumber(e.time))];
        w.dashRatio.push_back(e.dashRatio);
        w.letterGap.push_back(e.letterGap);
        w.dotCv.push_back(e.dotCv);
        w.dashCv.push_back(e.dashCv);
    }
    const std::string heading = "Sending: the keyer runs' medians (in dots)";
    std::string text = (colour ? headingColour + heading + noColour : heading) + "\n";
    text += columns("week", "runs", "dash/dot", "letter gap", "dot spread", "dash spread");
    auto first = weeks.begin();
    // With 7 weeks and maxWeeks 4 the oldest 3 are skipped.
    if (int(weeks.size()) > maxWeeks) std::advance(first, long(weeks.size()) - maxWeeks);
    for (auto w = first; w != weeks.end(); ++w) text += weekRow(weekText(w->first), w->second);
    return text;
}

std::string fistTsv(const FistRuns& runs) {
    std::string text(fistHistoryHeader);
    for (const FistHistoryEntry& e : runs.runs) text += fistHistoryLine(e);
    return text;
}
