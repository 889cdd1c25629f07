#include "progress/progress_view.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/nearest.h"
#include "platform/plain_file.h"
#include "platform/standard_streams.h"
#include "practice/text_sender.h"
#include "progress/history.h"

namespace {

constexpr int chartDays = 28;
constexpr int chartWidth = 50;  // cells of the longest bar
constexpr int eighthsPerCell = 8;
constexpr long long smallestChartScaleSeconds = 30 * 60;  // a short day is no full bar
constexpr std::size_t weeksShown = 8;
constexpr std::size_t missedShown = 10;
constexpr std::size_t missedKinds = 1024;  // distinct characters counted at most
constexpr std::size_t longestLine = 8192;  // a longer line is damaged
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

// --- days and weeks -------------------------------------------------------------------------

using std::chrono::sys_days;
using std::chrono::year_month_day;

int dayNumber(const CalendarTime& t) {
    const year_month_day date{std::chrono::year(t.year),
                              std::chrono::month(static_cast<unsigned>(t.month)),
                              std::chrono::day(static_cast<unsigned>(t.day))};
    return static_cast<int>(sys_days(date).time_since_epoch().count());
}

year_month_day dateOf(int day) {
    return year_month_day(sys_days(std::chrono::days(day)));
}

int isoWeekday(int day) {  // 1 Monday .. 7 Sunday
    return static_cast<int>(std::chrono::weekday(sys_days(std::chrono::days(day))).iso_encoding());
}

int mondayOf(int day) {
    return day - (isoWeekday(day) - 1);
}

std::string dateText(int day) {
    const year_month_day d = dateOf(day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(d.year()),
                  static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
    return text;
}

// The ISO week, as 2026-W52: the week belongs to the year of its Thursday.
std::string weekText(int monday) {
    const int thursday = monday + 3;
    const int year = static_cast<int>(dateOf(thursday).year());
    const int firstOfYear = dayNumber({year, 1, 1});
    char text[32];
    std::snprintf(text, sizeof text, "%04d-W%02d", year, (thursday - firstOfYear) / 7 + 1);
    return text;
}

// --- the figures ----------------------------------------------------------------------------

struct Tally {
    long long seconds = 0;
    long long characters = 0;
};

struct WeekFigures {
    long long seconds = 0;
    long long exercises = 0;
    Tally copy;    // lessons, groups, texts
    Tally keying;  // KA..AR timings
    long long verifiedCopies = 0;
    long long verifiedCharacters = 0;
    long long errors = 0;
};

struct ProgressFigures {
    std::map<int, WeekFigures> weeks;  // by the day number of the Monday
    WeekFigures total;
    std::array<long long, chartDays> daySeconds{};
    std::set<int> daysPractised;
    std::map<std::string, long long, std::less<>> missed;
    int firstDay = INT_MAX;
    int lastDay = INT_MIN;
    long long damaged = 0;
};

void addTo(WeekFigures& w, const HistoryEntry& e) {
    const long long seconds = std::max(0, e.seconds);
    const long long characters = std::max(0, e.characters);
    w.seconds += seconds;
    w.exercises += 1;
    if (isCopyExercise(e.kind)) {
        w.copy.seconds += seconds;
        w.copy.characters += characters;
    } else if (e.kind == ExerciseKind::keyerTiming) {
        w.keying.seconds += seconds;
        w.keying.characters += characters;
    } else if (e.kind == ExerciseKind::verifiedCopy) {
        w.verifiedCopies += 1;
        w.verifiedCharacters += characters;
        w.errors += std::max(0, e.errors);
    }
}

// Every UTF-8 character of the missed field but spaces.
void countMissed(ProgressFigures& f, std::string_view missed) {
    std::size_t i = 0;
    while (i < missed.size()) {
        std::size_t length = 1;
        while (i + length < missed.size() &&
               (static_cast<unsigned char>(missed[i + length]) & 0xC0) == 0x80)
            ++length;
        const std::string_view character = missed.substr(i, length);
        i += length;
        if (character == " ") continue;
        const auto found = f.missed.find(character);
        if (found != f.missed.end()) {
            ++found->second;
        } else if (f.missed.size() < missedKinds) {
            f.missed.emplace(character, 1);
        }
    }
}

void addEntry(ProgressFigures& f, const HistoryEntry& e, int today) {
    const int day = dayNumber(e.time);
    addTo(f.weeks[mondayOf(day)], e);
    addTo(f.total, e);
    if (e.seconds > 0) f.daysPractised.insert(day);
    const int chartIndex = day - (today - chartDays + 1);
    if (chartIndex >= 0 && chartIndex < chartDays)
        f.daySeconds[chartIndex] += std::max(0, e.seconds);
    f.firstDay = std::min(f.firstDay, day);
    f.lastDay = std::max(f.lastDay, day);
    countMissed(f, e.missed);
}

LineFileRead readFigures(const ProgressRequest& request, ProgressFigures& f) {
    const int today = dayNumber(request.today);
    const int since = request.sinceSet ? dayNumber(request.since) : INT_MIN;
    HistoryEntry entry;
    return forEachLine(historyFileName, longestLine, [&](std::string_view line, bool cut) {
        if (line.empty() || isHistoryHeader(line)) return;
        if (cut || !parseHistoryLine(line, entry)) {
            ++f.damaged;
            return;
        }
        if (dayNumber(entry.time) >= since) addEntry(f, entry, today);
    });
}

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

}  // namespace

ProgressView progressView(const ProgressRequest& request) {
    ProgressFigures figures;
    const LineFileRead read = readFigures(request, figures);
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
        } else if (std::strcmp(argv[i], "--since") == 0 && i + 1 < argc) {
            if (!parseDate(argv[++i], request.since)) {
                logLine(std::string("zam-morse: --since wants a date as YYYY-MM-DD, not ") +
                        argv[i]);
                return 2;
            }
            request.sinceSet = true;
        } else {
            logLine(usage);
            return 2;
        }
    }
    request.today = systemLocalTime();
    request.colour = !request.tsv && standardOutputIsTerminal();
    const ProgressView view = progressView(request);
    if (view.readFailed) {
        logLine(view.text.substr(0, view.text.size() - 1));
        return 1;
    }
    writeStandardOutput(view.text);
    return 0;
}
