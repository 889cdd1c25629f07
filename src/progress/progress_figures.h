// The figures of the progress view, gathered from the practice history while it streams
// past: the days, the weeks, the characters missed, the totals. Their memory grows
// with the weeks and days practised (at most those of the years the history accepts), never
// with the number of lines.
#pragma once

#include <climits>
#include <map>
#include <string>

#include "platform/line_file.h"
#include "platform/machine.h"

// Days are counted from 1970-01-01.
int dayNumber(const CalendarTime& date);
int isoWeekday(int day);  // 1 Monday .. 7 Sunday
int mondayOf(int day);
std::string dateText(int day);     // 2026-12-21
std::string weekText(int monday);  // 2026-W52, the ISO week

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
    std::map<int, long long> daySeconds;  // the seconds of each day practised, by day number
    std::map<std::string, long long, std::less<>> missed;  // by UTF-8 character
    int firstDay = INT_MAX;
    int lastDay = INT_MIN;
    long long damaged = 0;  // lines skipped
};

// Reads the history of the current folder; lines dated before the since day are left out.
LineFileRead readProgressFigures(int since, ProgressFigures& figures);
