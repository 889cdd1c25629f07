// The practice history: one line for every finished exercise, appended to a hidden
// tab-separated UTF-8 file beside vidarivo.par, so that the minutes, speeds and misses of
// many runs can be seen (zam-morse --progress) or opened in a spreadsheet. The seconds of the
// lines are the seconds the exit report counts. A history that cannot be written loses only
// its line: nothing of the exercise, and no disk error is left pending. A run whose sound is
// rendered flat out (a WAV file made as fast as possible) writes no lines.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "morse/sending_speed.h"
#include "platform/machine.h"

inline constexpr const char* historyFileName = ".zam-morse-history.tsv";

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
};

// The exercise the menus have started; the sendings that follow are its lines (a repeat
// after the text too). The detail is CP437 program text (a lesson and its choice, the
// letters chosen); a file's name is kept as stored.
void beginExercise(ExerciseKind kind, std::string_view cp437Detail = {});
void beginFileExercise(ExerciseKind kind, std::string_view fileName);

// Where exercises end. A sending of the partner station in a contact is no line of its own:
// its seconds go to the contact's line at the end of the keyer run.
void recordSentText(int characters, int seconds);
void recordKeyboardSending(int characters);
void recordVerifiedCopy(std::string_view codeFileName, int characters, int errors,
                        std::string_view missedCp437);
void recordKeyerTiming(int seconds, int characters, int mistakes);
void recordKeyerRun(int seconds);  // a QSO contact when the keyer's QSO mode is on
// A typed copy or a character drill: its own kind and detail, the characters graded, the
// wrong, missed and extra ones, and the characters missed or confused in order (CP437).
void recordGradedExercise(ExerciseKind kind, std::string_view cp437Detail, SendingSpeed speed,
                          int characters, int seconds, int errors, std::string_view missedCp437);

void resetHistory();  // no exercise begun, nothing failed yet in this run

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
// Splits a tab-separated line into exactly fields.size() fields; false for more or fewer.
bool splitHistoryFields(std::string_view line, std::span<std::string_view> fields);
// False for a damaged line (wrong fields, a date or number that is none).
bool parseHistoryLine(std::string_view line, HistoryEntry& entry);
std::string historyTimeText(const CalendarTime& time);
// The time column: 2026-12-23T15:04:05+01:00 (the zone as +hh:mm, -hh:mm, Z or none).
bool parseHistoryTime(std::string_view text, CalendarTime& time);
// Lessons, groups and texts: the exercises whose speed is a copy speed.
bool isCopyExercise(ExerciseKind kind);
// The words of the exercise column, and back.
std::string_view historyKindName(ExerciseKind kind);
bool parseHistoryKind(std::string_view field, ExerciseKind& kind);
