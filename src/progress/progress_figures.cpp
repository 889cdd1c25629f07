/*
 * Reads the practice history line by line and adds each entry to running totals, so no entry is
 * kept. Every accepted line goes into the week of its Monday, the overall total, its day and the
 * counts of missed characters. Days are plain integers counted from 1970-01-01, which makes weeks
 * and ranges simple arithmetic; the calendar types are used only to convert to and from dates.
 */
#include "progress/progress_figures.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string_view>

#include "progress/history.h"

using std::chrono::sys_days;
using std::chrono::year_month_day;

namespace {

constexpr std::size_t missedKinds = 1024;  // distinct characters counted at most
constexpr std::size_t longestLine = 8192;  // a longer line is damaged

year_month_day dateOf(int day) {
    return year_month_day(sys_days(std::chrono::days(day)));
}

void addTo(WeekFigures& w, const HistoryEntry& e) {
    // Unknown numbers are -1 and count as 0 here; added as they are, they would lower the sums.
    const long long seconds = std::max(0, e.seconds);
    const long long characters = std::max(0, e.characters);
    w.seconds += seconds;
    // Exercises of every kind count here and in the seconds, while the branches below keep copying
    // and keying apart, so that their speeds do not mix.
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
        // Continuation bytes have the form 10xxxxxx and belong to the character before them. The
        // length starts at 1, so the loop moves on even over a stray byte.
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

void addEntry(ProgressFigures& f, const HistoryEntry& e) {
    const int day = dayNumber(e.time);
    addTo(f.weeks[mondayOf(day)], e);
    addTo(f.total, e);
    // A day whose exercises have no seconds gets no entry here, though it still moves firstDay and
    // lastDay.
    if (e.seconds > 0) f.daySeconds[day] += e.seconds;
    f.firstDay = std::min(f.firstDay, day);
    f.lastDay = std::max(f.lastDay, day);
    countMissed(f, e.missed);
}

}  // namespace

int dayNumber(const CalendarTime& t) {
    const year_month_day date{std::chrono::year(t.year),
                              std::chrono::month(static_cast<unsigned>(t.month)),
                              std::chrono::day(static_cast<unsigned>(t.day))};
    return static_cast<int>(sys_days(date).time_since_epoch().count());
}

int isoWeekday(int day) {
    return static_cast<int>(std::chrono::weekday(sys_days(std::chrono::days(day))).iso_encoding());
}

int mondayOf(int day) {
    // Day 0 was a Thursday, weekday 4, so its Monday is day -3.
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
    // The Monday 2025-12-29 has its Thursday on 2026-01-01, so the week is 0 / 7 + 1 = 1 of 2026.
    // For Monday 2026-12-28 the Thursday lies 364 days after January 1, which gives 364 / 7 + 1 =
    // 53.
    const int thursday = monday + 3;
    const int year = static_cast<int>(dateOf(thursday).year());
    const int firstOfYear = dayNumber({year, 1, 1});
    char text[32];
    std::snprintf(text, sizeof text, "%04d-W%02d", year, (thursday - firstOfYear) / 7 + 1);
    return text;
}

LineFileRead readProgressFigures(int since, ProgressFigures& f) {
    HistoryEntry entry;
    return forEachLine(historyFileName, longestLine, [&](std::string_view line, bool cut) {
        // Empty lines and headers, wherever they stand in the file, are passed over without
        // counting as damaged.
        if (line.empty() || isHistoryHeader(line)) return;
        if (cut || !parseHistoryLine(line, entry)) {
            ++f.damaged;
            return;
        }
        // The date is known only after parsing, so damaged lines are counted whatever period is
        // asked for.
        if (dayNumber(entry.time) >= since) addEntry(f, entry);
    });
}
