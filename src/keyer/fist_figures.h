// What a fist's timing says: the figures of one run's key-down and key-up lengths in the
// student's own dot, the advice they lead to, and the keyed patterns whose shape broke.
#pragma once

#include <string>
#include <vector>

#include "keyer/receiver.h"

// A keyed pattern that decoded to no character, or was read only after the windows changed;
// reading is what the receiver made of it ('*' for nothing).
struct BrokenCharacter {
    std::string pattern;  // "." and "-" (and "*" for an element outside both windows)
    char reading = '*';
};

// Everything a run keyed, in order, as the receiver classified it.
struct FistRecord {
    std::vector<KeyMark> marks;
    std::vector<KeyGap> gaps;
    std::vector<BrokenCharacter> broken;
    int characters = 0;      // decoded characters, word spaces not counted
    long long keyingMs = 0;  // from the first press to the last release
};

// What one look at the key adds to the record.
void recordReception(FistRecord& record, const Reception& reception);

// Mean and coefficient of variation (percent) of a set of lengths; a mean of 0 when empty.
struct Spread {
    double mean = 0;
    double cvPercent = 0;
    int count = 0;
};

struct FistFigures {
    int elements = 0;  // dots and dashes
    int cpm = 0;
    int wpm = 0;
    double dotMs = 0;
    double dashRatio = 0;  // a dash in dots; 0 without dashes
    // Gaps in dots; 0 where none was keyed.
    double elementGap = 0;
    double letterGap = 0;
    double wordGap = 0;
    double dotCv = 0, dashCv = 0, elementGapCv = 0, letterGapCv = 0, wordGapCv = 0;
    // The dot's change from the first third of the run to the last, percent (+ slower).
    double dotDriftPercent = 0;
    bool hasDots = false, hasDashes = false, hasLetterGaps = false, hasWordGaps = false;
};

// The fewest elements that make a report worth showing.
inline constexpr int fistReportMinimumElements = 20;

Spread spreadOf(const std::vector<double>& lengths);
FistFigures fistFigures(const FistRecord& record);

// Two or three plain sentences on what to change, most important first; one sentence of
// praise when nothing stands out.
std::vector<std::string> fistAdvice(const FistFigures& figures);

// The characters a broken pattern was probably meant to be: those whose code is the pattern
// with one element more or one fewer (an invalid element may stand for either kind).
std::string likelyCharacters(const std::string& pattern);
