#include "progress/progress_view.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "morse/sending_speed.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/nearest.h"
#include "platform/standard_streams.h"
#include "progress/history.h"
#include "progress/progress_figures.h"

namespace {

constexpr int chartWidth = 50;  // cells of the longest bar
constexpr int eighthsPerCell = 8;
constexpr long long smallestChartScaleSeconds = 30 * 60;  // a short day is no full bar
constexpr std::size_t weeksShown = 8;
constexpr std::size_t missedShown = 10;
constexpr int lineWidth = 78;

// ANSI colours, used only when standard output is a terminal.
constexpr const char* headingColour = "\x1b[1m";
constexpr const char* barColour = "\x1b[32m";
constexpr const char* missedColour = "\x1b[1;33m";
constexpr const char* warningColour = "\x1b[31m";
constexpr const char* noColour = "\x1b[0m";

// The eighths of a block, from one eighth to seven.
constexpr std::array<std::string_view, 7> partialBlocks = {"▏", "▎", "▍", "▌", "▋", "▊", "▉"};
constexpr std::string_view fullBlock = "█";
constexpr std::array<std::string_view, 7> weekdayNames = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};

const char* const noHistory =
    "No practice history in this folder yet: finish an exercise and it begins.";

// --- numbers as text ------------------------------------------------------------------------

// The speed of all the exercises together, as the speed report reckons one.
std::string cpmOf(const Tally& t) {
    return t.seconds > 0 ? std::to_string(sendingSpeed(t.characters, t.seconds).cpm) : "";
}
std::string wpmOf(const Tally& t) {
    return t.seconds > 0 ? std::to_string(sendingSpeed(t.characters, t.seconds).wpm) : "";
}
std::string errorPercent(const WeekFigures& w) {
    if (w.verifiedCharacters == 0) return "";
    char text[24];
    std::snprintf(text, sizeof text, "%.1f", 100.0 * w.errors / w.verifiedCharacters);
    return text;
}
std::string minutesOf(long long seconds) {
    return std::to_string(nearest(seconds / 60.0));
}
std::string orDash(const std::string& figure) {
    return figure.empty() ? "-" : figure;
}

std::string padLeft(const std::string& s, std::size_t width) {
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}
std::string padRight(const std::string& s, std::size_t width) {
    return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

std::string plural(long long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// --- the text view --------------------------------------------------------------------------

struct Painter {
    bool colour;
    std::string paint(std::string_view text, const char* colourCode) const {
        if (!colour) return std::string(text);
        return colourCode + std::string(text) + noColour;
    }
    std::string heading(std::string_view text) const { return paint(text, headingColour) + "\n"; }
};

// A bar in eighths of a cell; a little practice still shows as one eighth.
long long barEighths(long long seconds, long long scaleSeconds) {
    const long long eighths = nearest(double(seconds) * chartWidth * eighthsPerCell / scaleSeconds);
    return seconds > 0 ? std::max(eighths, 1LL) : 0;
}

std::string bar(long long eighths) {
    std::string text;
    for (long long i = 0; i < eighths / eighthsPerCell; ++i) text += fullBlock;
    if (eighths % eighthsPerCell != 0) text += partialBlocks[eighths % eighthsPerCell - 1];
    return text;
}

// A day: its bar and its minutes, or nothing after the axis when there was no practice.
std::string dayRow(int day, long long seconds, long long scaleSeconds, const Painter& p) {
    std::string row = "  " +
                      std::string(weekdayNames[static_cast<std::size_t>(isoWeekday(day) - 1)]) +
                      " " + dateText(day) + " │";
    if (seconds <= 0) return row + "\n";
    const long long eighths = barEighths(seconds, scaleSeconds);
    const long long cells = (eighths + eighthsPerCell - 1) / eighthsPerCell;
    return row + p.paint(bar(eighths), barColour) +
           std::string(static_cast<std::size_t>(chartWidth - cells), ' ') +
           padLeft(minutesOf(seconds), 5) + "\n";
}

std::string dayChart(const ProgressFigures& f, int today, const Painter& p) {
    const long long longest = *std::max_element(f.daySeconds.begin(), f.daySeconds.end());
    const long long scale = std::max(longest, smallestChartScaleSeconds);
    std::string text = p.heading("Practice minutes per day, the last four weeks");
    for (int i = 0; i < chartDays; ++i)
        text +=
            dayRow(today - chartDays + 1 + i, f.daySeconds[static_cast<std::size_t>(i)], scale, p);
    return text;
}

std::string weekRow(const std::string& week, const std::string& from, const std::string& minutes,
                    const std::string& cpm, const std::string& wpm, const std::string& keying,
                    const std::string& errors) {
    return "  " + padRight(week, 8) + "  " + padRight(from, 10) + padLeft(minutes, 9) +
           padLeft(cpm, 10) + padLeft(wpm, 5) + padLeft(keying, 12) + padLeft(errors, 13) + "\n";
}

std::string weekTable(const ProgressFigures& f, const Painter& p) {
    std::string text = p.heading("Speed and errors per week, the last weeks practised");
    text += weekRow("week", "from", "minutes", "copy cpm", "WPM", "keying cpm", "copy errors");
    auto first = f.weeks.begin();
    if (f.weeks.size() > weeksShown) std::advance(first, f.weeks.size() - weeksShown);
    for (auto w = first; w != f.weeks.end(); ++w) {
        const WeekFigures& figures = w->second;
        const std::string errors = errorPercent(figures);
        text += weekRow(weekText(w->first), dateText(w->first), minutesOf(figures.seconds),
                        orDash(cpmOf(figures.copy)), orDash(wpmOf(figures.copy)),
                        orDash(cpmOf(figures.keying)), errors.empty() ? "-" : errors + " %");
    }
    return text;
}

std::string missedList(const ProgressFigures& f, const Painter& p) {
    std::string text = p.heading("Characters missed most often in verified copies");
    if (f.missed.empty()) return text + "  none so far\n";
    std::vector<std::pair<std::string_view, long long>> ranked(f.missed.begin(), f.missed.end());
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    if (ranked.size() > missedShown) ranked.resize(missedShown);
    const std::size_t countWidth = std::to_string(ranked.front().second).size();
    const std::size_t entryWidth = 1 + 1 + countWidth + 3;
    const std::size_t perRow = (lineWidth - 2) / entryWidth;
    std::string row = " ";
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        row += " " + p.paint(ranked[i].first, missedColour) + " " +
               padRight(std::to_string(ranked[i].second), countWidth + 2);
        if ((i + 1) % perRow == 0 || i + 1 == ranked.size()) {
            while (!row.empty() && row.back() == ' ') row.pop_back();
            text += row + "\n";
            row = " ";
        }
    }
    return text;
}

std::string hoursAndMinutes(long long seconds) {
    const long long minutes = nearest(seconds / 60.0);
    char text[32];
    std::snprintf(text, sizeof text, "%lld h %02lld min", minutes / 60, minutes % 60);
    return text;
}

std::string totals(const ProgressFigures& f, const Painter& p) {
    const WeekFigures& t = f.total;
    std::string text = p.heading("Totals");
    text += "  practice  " + hoursAndMinutes(t.seconds) + " on " +
            plural(static_cast<long long>(f.daysPractised.size()), "day", "days") + ", " +
            plural(t.exercises, "exercise", "exercises") + ", " + dateText(f.firstDay) + " to " +
            dateText(f.lastDay) + "\n";
    if (t.copy.seconds > 0)
        text += "  copying   " + plural(t.copy.characters, "character", "characters") + " at " +
                cpmOf(t.copy) + " cpm = " + wpmOf(t.copy) + " WPM\n";
    if (t.keying.seconds > 0)
        text += "  keying    " + plural(t.keying.characters, "character", "characters") + " at " +
                cpmOf(t.keying) + " cpm in KA..AR timings\n";
    if (t.verifiedCopies > 0)
        text += "  verified  " + plural(t.verifiedCopies, "copy", "copies") + ", " +
                plural(t.errors, "error", "errors") + " in " +
                plural(t.verifiedCharacters, "character", "characters") + " (" +
                orDash(errorPercent(t)) + " %)\n";
    if (f.damaged > 0)
        text += "  " +
                p.paint(plural(f.damaged, "damaged line", "damaged lines") + " skipped",
                        warningColour) +
                "\n";
    return text;
}

std::string textView(const ProgressRequest& request, const ProgressFigures& f) {
    const Painter p{request.colour};
    if (f.total.exercises == 0) {
        if (request.sinceSet)
            return "No practice since " + dateText(dayNumber(request.since)) +
                   " in this folder's history.\n";
        if (f.damaged > 0)
            return "No readable practice in this folder's history: " +
                   plural(f.damaged, "damaged line", "damaged lines") + " skipped.\n";
        return std::string(noHistory) + "\n";
    }
    return dayChart(f, dayNumber(request.today), p) + "\n" + weekTable(f, p) + "\n" +
           missedList(f, p) + "\n" + totals(f, p);
}

std::string tsvView(const ProgressFigures& f) {
    std::string text =
        "week\tfrom\tminutes\texercises\tcopy_cpm\tcopy_wpm\tkeying_cpm\tverified_characters"
        "\terrors\terror_percent\n";
    for (const auto& [monday, w] : f.weeks) {
        text += weekText(monday) + "\t" + dateText(monday) + "\t" + minutesOf(w.seconds) + "\t" +
                std::to_string(w.exercises) + "\t" + cpmOf(w.copy) + "\t" + wpmOf(w.copy) + "\t" +
                cpmOf(w.keying) + "\t" + std::to_string(w.verifiedCharacters) + "\t" +
                std::to_string(w.errors) + "\t" + errorPercent(w) + "\n";
    }
    return text;
}

// --- the command ----------------------------------------------------------------------------

bool parseDate(std::string_view text, CalendarTime& date) {
    constexpr std::size_t dateLength = 10;  // 2026-12-01
    return text.size() == dateLength && parseHistoryTime(std::string(text) + "T00:00:00", date);
}

const char* const usage = "Usage: zam-morse --progress [--since YYYY-MM-DD] [--tsv]";
constexpr int usageError = 2;

}  // namespace

ProgressView progressView(const ProgressRequest& request) {
    ProgressFigures figures;
    const LineFileRead read = readProgressFigures(
        dayNumber(request.today), request.sinceSet ? dayNumber(request.since) : INT_MIN, figures);
    if (read == LineFileRead::failed)
        return {std::string("The practice history ") + historyFileName + " cannot be read.\n",
                true};
    return {request.tsv ? tsvView(figures) : textView(request, figures), false};
}

int progressCommand(int argc, const char* const* argv) {
    ProgressRequest request;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--tsv") == 0) {
            request.tsv = true;
        } else if (std::strcmp(argv[i], "--since") == 0) {
            if (i + 1 == argc) {
                logLine("--since wants a date as YYYY-MM-DD");
                return usageError;
            }
            if (!parseDate(argv[++i], request.since)) {
                logLine(std::string("--since wants a date as YYYY-MM-DD, not ") + argv[i]);
                return usageError;
            }
            request.sinceSet = true;
        } else {
            logLine(std::string("unknown option: ") + argv[i]);
            writeStandardErrorLine(usage);
            return usageError;
        }
    }
    request.today = systemLocalTime();
    request.colour = !request.tsv && standardOutputIsTerminal();
    const ProgressView view = progressView(request);
    if (view.readFailed) {
        writeStandardErrorLine(view.text.substr(0, view.text.size() - 1));
        return 1;
    }
    writeStandardOutput(view.text);
    return 0;
}
