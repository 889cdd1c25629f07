// What each character was taken for: every graded copy (a typed copy, the character drill, a
// verified coded text) adds one line per character it sent to a hidden tab-separated file
// beside the practice history, all lines of an exercise in one write, as the history is
// written. The record steers the weak-character weighting and the progress view's characters.
#pragma once

#include <array>
#include <climits>
#include <map>
#include <string>
#include <string_view>

#include "platform/line_file.h"
#include "progress/history.h"

inline constexpr const char* characterRecordFileName = ".zam-morse-characters.tsv";
extern const std::string_view characterRecordHeader;  // with its line end

constexpr char noAnswer = 0;  // the character was missed: nothing was taken for it

// What one exercise gathers for one character (CP437): the answers other than the right one
// and, in the drill, the reaction times.
struct CharacterTally {
    int sent = 0;
    int right = 0;
    std::string takenFor;    // one CP437 character per wrong answer
    std::string reactionMs;  // comma-separated milliseconds
};
using ExerciseCharacters = std::map<unsigned char, CharacterTally>;

void addGradedCharacter(ExerciseCharacters& tallies, char sent, char answer, int reactionMs = -1);
// Appends the exercise's lines in one write; a record that cannot be written loses them only.
void recordCharacters(ExerciseKind kind, const ExerciseCharacters& tallies);
void resetCharacterRecord();  // nothing failed yet in this run

// --- reading ------------------------------------------------------------------------------
constexpr int recentOccurrences = 50;

struct CharacterFigures {
    long long sent = 0;
    long long right = 0;
    std::map<unsigned char, long long> takenFor;
    std::map<int, long long> reactionMs;  // how often each reaction time came
    // The latest occurrences, right or not, the newest last; at most recentOccurrences.
    std::string recent;  // 'r' right, 'w' wrong or missed
};

struct CharacterRecord {
    std::array<CharacterFigures, 256> characters;
    long long damaged = 0;  // lines skipped
};

// The lines of the day since (a day number) and later; every line without it.
LineFileRead readCharacterRecord(CharacterRecord& record, int since = INT_MIN);
double accuracyPercent(const CharacterFigures& f);
// The most frequent wrong answer (the lowest code of equals), or noAnswer.
unsigned char mostConfusedWith(const CharacterFigures& f);
int medianReactionMs(const CharacterFigures& f);  // -1 without reaction times
// The lower median of times counted by value, -1 when none is.
int medianOfCounts(const std::map<int, long long>& counts);
int recentWrong(const CharacterFigures& f);
