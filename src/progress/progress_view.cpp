/*
 * Turns the practice history, the character record and the fist history into the output of the
 * --progress option. progressCommand parses the arguments into a ProgressRequest, adds today's
 * date and the colour choice, and passes it to progressView, which reads the files and picks a
 * view. The combined text view renders its fixed sections first, counts their lines and lets the
 * weekly table and the sending section share what is left of viewRows. Colour escapes come from
 * Painter, so widths have to be reckoned on unpainted text. Failures travel back as text with a
 * flag, which progressCommand turns into an exit status.
 */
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
#include "progress/character_view.h"
#include "progress/history.h"
#include "progress/progress_figures.h"
#include "progress/sending_view.h"

namespace {

// The whole view fits an 80 x 25 terminal with the shell's prompt below it.
constexpr int viewRows = 24;
constexpr int weekTableRows = 5;       // its heading, its column row and three weeks
constexpr int characterRowsShown = 2;  // the four weakest characters
// An upper limit; textView lowers it when fewer rows are free.
constexpr int sendingWeeksShown = 4;
constexpr std::size_t lineWidth = 78;
constexpr std::size_t weeksShown = 8;
constexpr std::size_t missedShown = 10;

// The calendar: one column a week, one row a weekday, one cell a day shaded by its minutes in
// four steps up to the longest day (at least half an hour, so that a short day is no dark
// cell). Two characters a cell while the weeks fit, else one.
constexpr std::size_t weekdayLabelWidth = 4;  // " Mo "
// 76 columns: 38 weeks at two characters a cell, or 76 weeks at one.
constexpr std::size_t calendarCells = 80 - weekdayLabelWidth;
constexpr long long smallestScaleMinutes = 30;
constexpr std::array<std::string_view, 4> shades = {"░", "▒", "▓", "█"};
constexpr std::string_view unpractisedDay = "·";

// ANSI colours, used only when standard output is a terminal.
constexpr const char* headingColour = "\x1b[1m";
constexpr const char* shadeColour = "\x1b[32m";
constexpr const char* missedColour = "\x1b[1;33m";
constexpr const char* warningColour = "\x1b[31m";
constexpr const char* noColour = "\x1b[0m";

// Indexed by days after Monday, the same offset weekdayRow adds to a week's Monday.
constexpr std::array<std::string_view, 7> weekdayNames = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
constexpr std::array<std::string_view, 12> monthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

const char* const noHistory =
    "No practice history in this folder yet: finish an exercise and it begins.";

// --- numbers as text ------------------------------------------------------------------------

// The speed of all the exercises together, as the speed report reckons one.
std::string cpmOf(const Tally& t) {
    // Without recorded time there is no speed: the empty text stays an empty field in the TSV and
    // becomes a dash in the tables through orDash.
    return t.seconds > 0 ? std::to_string(sendingSpeed(t.characters, t.seconds).cpm) : "";
}
std::string wpmOf(const Tally& t) {
    return t.seconds > 0 ? std::to_string(sendingSpeed(t.characters, t.seconds).wpm) : "";
}
std::string errorPercent(const WeekFigures& w) {
    // Nothing verified means no rate rather than 0 %, and it keeps the division below away from
    // zero. The 100.0 makes that division floating: 3 errors in 200 characters give "1.5".
    if (w.verifiedCharacters == 0) return "";
    char text[24];
    std::snprintf(text, sizeof text, "%.1f", 100.0 * w.errors / w.verifiedCharacters);
    return text;
}
std::string minutesOf(long long seconds) {
    // Dividing by 60.0 keeps the fraction, so that nearest decides on the whole minute instead of
    // integer division cutting it off.
    return std::to_string(nearest(seconds / 60.0));
}
std::string orDash(const std::string& figure) {
    return figure.empty() ? "-" : figure;
}

// Widths count bytes, so these two helpers line up ASCII text only. A figure wider than its column
// is returned whole and shifts the rest of the row.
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
    // Each painted piece ends with a full reset, so pieces must stand side by side: painting text
    // that already holds a painted part would lose the outer colour after the inner one.
    std::string paint(std::string_view text, const char* colourCode) const {
        if (!colour) return std::string(text);
        return colourCode + std::string(text) + noColour;
    }
    std::string heading(std::string_view text) const { return paint(text, headingColour) + "\n"; }
};

// The columns a line of UTF-8 text without escapes takes.
std::size_t columnsOf(std::string_view text) {
    // Counts the bytes that begin a character, skipping UTF-8 continuation bytes (binary
    // 10xxxxxx). A shade such as "░" has three bytes but counts once.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Counts line ends, so a section must finish with a newline to be measured in full; an empty
// section takes no rows.
int lineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The days the calendar shows: from the first day (of the history or of --since) to today, at
// most as many weeks as its columns hold.
struct CalendarSpan {
    // The first day drawn as a cell; it may fall in the middle of the first week, so it is never
    // before firstMonday.
    int firstDay;
    int today;
    int firstMonday;
    int weeks;
    std::size_t cellWidth;
};

CalendarSpan calendarSpan(int firstDay, int today) {
    // A start after today is pulled back to today, so the span always holds at least one week.
    CalendarSpan span{std::min(firstDay, today), today, 0, 0, 2};
    const int lastMonday = mondayOf(today);
    span.firstMonday = mondayOf(span.firstDay);
    // Both days are Mondays, so the difference divides evenly; the 1 counts the last week itself.
    // Mondays 14 days apart make 3 weeks.
    span.weeks = (lastMonday - span.firstMonday) / 7 + 1;
    // 38 weeks fill the 76 columns exactly; the 39th would need 78, so the cells shrink to one
    // column.
    if (static_cast<std::size_t>(span.weeks) * span.cellWidth > calendarCells) span.cellWidth = 1;
    const int mostWeeks = static_cast<int>(calendarCells / span.cellWidth);
    if (span.weeks > mostWeeks) {
        span.weeks = mostWeeks;
        // The newest weeks are kept: with 76 columns the first Monday lies 75 weeks before the
        // last one.
        span.firstMonday = lastMonday - 7 * (mostWeeks - 1);
        // Moved along with the Monday, so that the dropped days neither count towards the shade
        // scale nor name the first month.
        span.firstDay = span.firstMonday;
    }
    return span;
}

long long secondsOn(const ProgressFigures& f, int day) {
    const auto found = f.daySeconds.find(day);
    return found != f.daySeconds.end() ? found->second : 0;
}

// The minutes of a shade's step: a quarter of the longest day, in whole minutes.
long long calendarStep(const ProgressFigures& f, const CalendarSpan& span) {
    // Only days within the span count, so a long day that has scrolled out of the calendar does
    // not pale the ones shown.
    long long longest = 0;
    for (auto d = f.daySeconds.lower_bound(span.firstDay);
         d != f.daySeconds.end() && d->first <= span.today; ++d)
        longest = std::max(longest, static_cast<long long>(nearest(d->second / 60.0)));
    const long long steps = static_cast<long long>(shades.size());
    // Rounded up, so four steps always reach the longest day: 50 minutes give (50 + 3) / 4 = 13.
    // The 30 minute floor makes the step at least 8, so shadeOf never divides by zero.
    return (std::max(longest, smallestScaleMinutes) + steps - 1) / steps;
}

// A day by its minutes as the view counts them; a little practice is still the first shade.
std::string_view shadeOf(long long seconds, long long step) {
    const long long minutes = static_cast<long long>(nearest(seconds / 60.0));
    // Minutes divided by the step, rounded up: with a step of 8, 8 minutes are shade 1 and 9 are
    // shade 2. Practice that counts as 0 minutes gives 0 and is clamped to 1.
    const long long shade =
        std::clamp((minutes + step - 1) / step, 1LL, static_cast<long long>(shades.size()));
    return shades[static_cast<std::size_t>(shade - 1)];
}

// The minutes each shade stands for: "· none  ░ 1-8  ▒ 9-16 ...".
std::string shadeScale(long long step, const Painter& p) {
    std::string text = std::string(unpractisedDay) + " none";
    for (std::size_t i = 0; i < shades.size(); ++i) {
        // The bounds mirror the rounding in shadeOf: with a step of 8 the second shade runs from 9
        // to 16. Changing one means changing the other.
        const long long from = step * static_cast<long long>(i) + 1;
        text += "  " + p.paint(shades[i], shadeColour) + " " + std::to_string(from) + "-" +
                std::to_string(step * static_cast<long long>(i + 1));
    }
    return text + " min";
}

// Names a month above the week its first day falls in; the first week is named after its first day
// shown, so the row begins with a label.
std::string monthRow(const CalendarSpan& span) {
    std::string row(weekdayLabelWidth, ' ');
    std::size_t freeFrom = 0;  // the first column after the last label and its space
    for (int w = 0; w < span.weeks; ++w) {
        const int monday = span.firstMonday + 7 * w;
        const int shownFrom = std::max(monday, span.firstDay);
        // 0 means the week has no label.
        int labelDay = w == 0 ? shownFrom : 0;
        // dateText gives YYYY-MM-DD, so the day starts at position 8 and the month, read below, at
        // position 5.
        for (int d = monday; d < monday + 7 && labelDay == 0; ++d)
            if (dateText(d).substr(8) == "01") labelDay = d;
        const std::size_t column = weekdayLabelWidth + static_cast<std::size_t>(w) * span.cellWidth;
        // A label needs more columns than a cell. "Jan" at column 4 ends before column 7, freeFrom
        // becomes 8, and with two-column cells a label in the very next week, at column 6, is left
        // out.
        if (labelDay == 0 || column < freeFrom) continue;
        const std::string_view name =
            monthNames[static_cast<std::size_t>(std::stoi(dateText(labelDay).substr(5, 2)) - 1)];
        if (column + name.size() > 80) break;
        // This pads and never cuts, because the freeFrom test has already ruled out a column
        // inside the text so far.
        row.resize(column, ' ');
        row += name;
        freeFrom = row.size() + 1;
    }
    return row + "\n";
}

std::string weekdayRow(const ProgressFigures& f, const CalendarSpan& span, int weekday,
                       long long step, const Painter& p) {
    std::string row = " " + std::string(weekdayNames[static_cast<std::size_t>(weekday)]) + " ";
    const std::string blank(span.cellWidth, ' ');
    for (int w = 0; w < span.weeks; ++w) {
        const int day = span.firstMonday + 7 * w + weekday;
        // Days outside the span stay blank instead of getting the dot, which would claim a day
        // without practice.
        if (day < span.firstDay || day > span.today) {
            row += blank;
            continue;
        }
        const long long seconds = secondsOn(f, day);
        std::string cell;
        if (seconds <= 0) {
            cell = std::string(unpractisedDay);
        } else {
            const std::string_view shade = shadeOf(seconds, step);
            // The shade is repeated before painting, so one pair of escapes encloses the whole
            // cell.
            for (std::size_t i = 0; i < span.cellWidth; ++i) cell += shade;
            cell = p.paint(cell, shadeColour);
        }
        // The dot fills one column whatever the cell width; the spaces bring it to the width of a
        // shaded cell.
        row += cell + (seconds <= 0 ? std::string(span.cellWidth - 1, ' ') : "");
    }
    while (!row.empty() && row.back() == ' ') row.pop_back();
    return row + "\n";
}

// Takes nine lines, or ten when the scale needs its own. The scale is measured with a colourless
// Painter because columnsOf would count escape characters. With a step of 8 it has 43 columns, and
// 24 for the heading plus 3 spaces make 70, within lineWidth.
std::string calendar(const ProgressFigures& f, int firstDay, int today, const Painter& p) {
    const CalendarSpan span = calendarSpan(firstDay, today);
    const long long step = calendarStep(f, span);
    const std::string_view heading = "Practice minutes per day";
    // The scale beside the heading where both fit on the line, else on a line of its own.
    const bool besideHeading =
        heading.size() + 3 + columnsOf(shadeScale(step, Painter{false})) <= lineWidth;
    std::string text = p.paint(heading, headingColour) + (besideHeading ? "   " : "\n  ") +
                       shadeScale(step, p) + "\n" + monthRow(span);
    for (int weekday = 0; weekday < 7; ++weekday) text += weekdayRow(f, span, weekday, step, p);
    return text;
}

std::string weekRow(const std::string& week, const std::string& from, const std::string& minutes,
                    const std::string& cpm, const std::string& wpm, const std::string& keying,
                    const std::string& errors) {
    // The widths add up to 71 columns. The heading row goes through the same function, so headings
    // and figures cannot drift apart.
    return "  " + padRight(week, 8) + "  " + padRight(from, 10) + padLeft(minutes, 9) +
           padLeft(cpm, 10) + padLeft(wpm, 5) + padLeft(keying, 12) + padLeft(errors, 13) + "\n";
}

// The last weeks practised, as many as the rows left to the table allow (at least one).
std::string weekTable(const ProgressFigures& f, int rows, const Painter& p) {
    std::string text = p.heading("Speed and errors per week, the last weeks practised");
    text += weekRow("week", "from", "minutes", "copy cpm", "WPM", "keying cpm", "copy errors");
    // The two lines already in text are taken off the rows: 9 rows leave 7 weeks. The lower limit
    // is applied while the number is still signed, since a negative one cast to size_t would turn
    // huge and let all weeksShown through.
    const std::size_t shown =
        std::min(weeksShown, static_cast<std::size_t>(std::max(rows - lineCount(text), 1)));
    auto first = f.weeks.begin();
    // Skips from the front: of 11 weeks with 8 shown, 3 are passed over. The size test keeps the
    // unsigned subtraction from wrapping.
    if (f.weeks.size() > shown) std::advance(first, f.weeks.size() - shown);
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
    // Holds views of the characters instead of copies, so ranked must not outlive f.
    std::vector<std::pair<std::string_view, long long>> ranked(f.missed.begin(), f.missed.end());
    // Characters with equal counts keep the order they have in f.missed, so ties come out the same
    // way on each run.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    if (ranked.size() > missedShown) ranked.resize(missedShown);
    // After sorting, the front entry has the largest count, so its digits are enough for the
    // others. The list is known not to be empty here.
    const std::size_t countWidth = std::to_string(ranked.front().second).size();
    // A leading space, the character taken as one column, the count, and the three spaces around
    // the count. Two-digit counts give 7 columns and 10 entries a row; three digits give 8 columns
    // and 9 entries, so a full list wraps.
    const std::size_t entryWidth = 1 + 1 + countWidth + 3;
    const std::size_t perRow = (lineWidth - 2) / entryWidth;
    std::string row = " ";
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        row += " " + p.paint(ranked[i].first, missedColour) + " " +
               padRight(std::to_string(ranked[i].second), countWidth + 2);
        // Closes the row when it is full or when the entries end, whichever comes first, so no
        // empty row follows an exactly filled one.
        if ((i + 1) % perRow == 0 || i + 1 == ranked.size()) {
            while (!row.empty() && row.back() == ' ') row.pop_back();
            text += row + "\n";
            row = " ";
        }
    }
    return text;
}

std::string hoursAndMinutes(long long seconds) {
    // Settles on whole minutes before splitting, so the minutes part stays below 60: 5400 seconds
    // are 90 minutes, "1 h 30 min".
    const long long minutes = static_cast<long long>(nearest(seconds / 60.0));
    char text[32];
    std::snprintf(text, sizeof text, "%lld h %02lld min", minutes / 60, minutes % 60);
    return text;
}

// Lines with nothing to tell are left out, so the section has two to six lines; textView passes
// the rows saved on to the weekly figures.
std::string totals(const ProgressFigures& f, const Painter& p) {
    const WeekFigures& t = f.total;
    std::string text = p.heading("Totals");
    text += "  practice  " + hoursAndMinutes(t.seconds) + " on " +
            plural(static_cast<long long>(f.daySeconds.size()), "day", "days") + ", " +
            plural(t.exercises, "exercise", "exercises") + ", " + dateText(f.firstDay) + " to " +
            dateText(f.lastDay) + "\n";
    // The same test as in cpmOf and wpmOf, so neither figure can be empty in this line.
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

// The first day each section counts: that of --since, or none.
int firstDayOf(const ProgressRequest& request) {
    // INT_MIN lets every day pass a "not before" comparison, so the readers need no separate case
    // for a missing --since.
    return request.sinceSet ? dayNumber(request.since) : INT_MIN;
}

FistRuns fistRuns(const ProgressRequest& request) {
    FistRuns runs;
    // The result of the read is dropped on purpose of this view alone: without runs the sending
    // section is simply absent, whereas fistView reports a failed read.
    readFistRuns(firstDayOf(request), runs);
    return runs;
}

std::string textView(const ProgressRequest& request, const ProgressFigures& f,
                     const std::string& characters) {
    const Painter p{request.colour};
    // Must come before the sections, which take a first and a last day for granted. With --since
    // the date is named even if damaged lines were skipped as well.
    if (f.total.exercises == 0) {
        if (request.sinceSet)
            return "No practice since " + dateText(dayNumber(request.since)) +
                   " in this folder's history.\n";
        if (f.damaged > 0)
            return "No readable practice in this folder's history: " +
                   plural(f.damaged, "damaged line", "damaged lines") + " skipped.\n";
        return std::string(noHistory) + "\n";
    }
    // The sections in their order; the weekly table takes the rows the others leave.
    const int firstDay = request.sinceSet ? dayNumber(request.since) : f.firstDay;
    const std::string days = calendar(f, firstDay, dayNumber(request.today), p);
    const std::string missed = missedList(f, p);
    const std::string sums = totals(f, p);
    const int weekRows =
        viewRows - lineCount(days) - lineCount(missed) - lineCount(sums) - lineCount(characters);
    // The sending figures take what the weekly table leaves beyond its heading and a few weeks
    // (or all the weeks it has, when they are fewer).
    const int weekTableKeeps = std::min(weekTableRows, lineCount(weekTable(f, weekRows, p)));
    const int sendingRows = weekRows - weekTableKeeps;
    const std::string sending =
        sendingSection(fistRuns(request), std::min(sendingWeeksShown, sendingRows - 2), p.colour);
    // Rendered again with the rows sending really used, so unused ones return to the weekly table.
    return days + weekTable(f, weekRows - lineCount(sending), p) + sending + missed + sums +
           characters;
}

// Covers each week in f.weeks without a limit or padding. A figure that cannot be reckoned is an
// empty field, not a dash, and the order of the fields has to follow the header.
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
    // The length is checked first, so that "2026-12-1" is refused before a time is added;
    // parseHistoryTime then judges the completed stamp and fills date.
    return text.size() == dateLength && parseHistoryTime(std::string(text) + "T00:00:00", date);
}

const char* const usage =
    "Usage: zam-morse --progress [--since YYYY-MM-DD] [--characters | --fist] [--tsv]";

ProgressView characterView(const ProgressRequest& request) {
    CharacterRecord record;
    const LineFileRead read = readCharacterRecord(record, firstDayOf(request));
    // Any other result goes on with whatever was read; an empty record then ends in the hint
    // below, which is not a failure.
    if (read == LineFileRead::failed)
        return {
            std::string("The character record ") + characterRecordFileName + " cannot be read.\n",
            true};
    if (request.tsv) return {characterTsv(record), false};
    const std::string section = characterSection(record, request.colour);
    if (section.empty())
        return {
            "No graded copy in this folder yet: a typed copy, the character drill or a verified "
            "text begins the record.\n",
            false};
    return {section, false};
}
ProgressView fistView(const ProgressRequest& request) {
    FistRuns runs;
    const LineFileRead read = readFistRuns(firstDayOf(request), runs);
    if (read == LineFileRead::failed)
        return {std::string("The fist history ") + fistHistoryFileName + " cannot be read.\n",
                true};
    if (request.tsv) return {fistTsv(runs), false};
    // Two rows go to the heading and the column titles, leaving up to 22 weeks.
    const std::string section = sendingSection(runs, viewRows - 2, request.colour);
    if (!section.empty()) return {section, false};
    if (request.sinceSet)
        return {"No fist report since " + dateText(dayNumber(request.since)) + ".\n", false};
    return {
        "No fist report in this folder yet: a keyer run of 20 elements or more makes the "
        "first.\n",
        false};
}

// Differs from the 1 returned for an unreadable history, so scripts can tell the two apart.
constexpr int usageError = 2;

}  // namespace

ProgressView progressView(const ProgressRequest& request) {
    if (request.characters) return characterView(request);
    if (request.fist) return fistView(request);
    ProgressFigures figures;
    const LineFileRead read = readProgressFigures(firstDayOf(request), figures);
    if (read == LineFileRead::failed)
        return {std::string("The practice history ") + historyFileName + " cannot be read.\n",
                true};
    if (request.tsv) return {tsvView(figures), false};
    CharacterRecord record;
    std::string characters;
    // This section is an extra here: if the record cannot be read, characters stays empty, takes
    // no rows and the rest is still shown.
    if (readCharacterRecord(record, firstDayOf(request)) == LineFileRead::read)
        characters = characterSection(record, request.colour, characterRowsShown);
    return {textView(request, figures, characters), false};
}

// Options may come in any order, and a repeated --since replaces the earlier date. Nothing is read
// or printed as a view until all the arguments have been accepted.
int progressCommand(int argc, const char* const* argv) {
    ProgressRequest request;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--tsv") == 0) {
            request.tsv = true;
        } else if (std::strcmp(argv[i], "--characters") == 0) {
            request.characters = true;
        } else if (std::strcmp(argv[i], "--fist") == 0) {
            request.fist = true;
        } else if (std::strcmp(argv[i], "--since") == 0) {
            // Checked before the increment below, which would otherwise step past the last
            // argument.
            if (i + 1 == argc) {
                logLine("--since wants a date as YYYY-MM-DD");
                return usageError;
            }
            // The increment consumes the date, so the loop does not take it for an option, and
            // argv[i] in the message is the refused text.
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
    if (request.characters && request.fist) {
        logLine("--characters and --fist each show one part alone: give one of them");
        writeStandardErrorLine(usage);
        return usageError;
    }
    request.today = systemLocalTime();
    // Decided after parsing because it depends on tsv: escapes would spoil the fields, and a pipe
    // or file gets plain text too.
    request.colour = !request.tsv && standardOutputIsTerminal();
    const ProgressView view = progressView(request);
    if (view.readFailed) {
        // The failure texts end in a newline; it is cut off to match the other lines handed to
        // this function, such as usage, which have none.
        writeStandardErrorLine(view.text.substr(0, view.text.size() - 1));
        return 1;
    }
    writeStandardOutput(view.text);
    return 0;
}
