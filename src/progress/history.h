// The practice history: one line for every finished exercise, appended to a hidden
// tab-separated UTF-8 file beside vidarivo.par, so that the minutes, speeds and misses of
// many runs can be seen (zam-morse --progress) or opened in a spreadsheet. The seconds of the
// lines are the seconds the exit report counts. A history that cannot be written loses only
// its line: nothing of the exercise, and no disk error is left pending. A run whose sound is
// rendered flat out (a WAV file made as fast as possible) writes no lines.
#pragma once

#include <string>
#include <string_view>

#include "morse/sending_speed.h"
#include "progress/history_line.h"

inline constexpr const char* historyFileName = ".zam-morse-history.tsv";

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
