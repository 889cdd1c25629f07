// A line of the practice history as it is written and read back: tab-separated UTF-8 fields
// under one header line.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/machine.h"

enum class ExerciseKind {
    none,
    lesson,
    randomGroups,
    lettersOfChoice,
    keyboardSending,
    textFile,
    codedText,
    verifiedCopy,
    keyerRun,
    keyerTiming,
    qsoContact,
    parisTest,
    typedCopy,
    characterDrill,
    sendDrill,
};

// One line of the history, as it is written and read back. Numbers not known are -1 and
// written as empty fields; detail and missed are UTF-8.
struct HistoryEntry {
    CalendarTime time;
    ExerciseKind kind = ExerciseKind::none;
    std::string detail;
    int cpm = -1;
    int wpm = -1;
    int characters = -1;
    int seconds = 0;
    int errors = -1;
    std::string missed;  // the characters the copy missed or confused, in order
};

extern const std::string_view historyHeader;         // the first line, with its line end
std::string historyLine(const HistoryEntry& entry);  // with its line end
bool isHistoryHeader(std::string_view line);
// False for a damaged line (wrong fields, a date or number that is none).
bool parseHistoryLine(std::string_view line, HistoryEntry& entry);
// Splits a tab-separated line into exactly fields.size() fields; false for more or fewer.
bool splitHistoryFields(std::string_view line, std::span<std::string_view> fields);
std::string historyTimeText(const CalendarTime& time);
// The time column: 2026-12-23T15:04:05+01:00 (the zone as +hh:mm, -hh:mm, Z or none).
bool parseHistoryTime(std::string_view text, CalendarTime& time);
// Lessons, groups and texts: the exercises whose speed is a copy speed.
bool isCopyExercise(ExerciseKind kind);
// The words of the exercise column, and back.
std::string_view historyKindName(ExerciseKind kind);
bool parseHistoryKind(std::string_view field, ExerciseKind& kind);
// A field's text: never the separator, a line end or anything else a terminal would act on.
std::string historyFieldText(std::string_view utf8);
