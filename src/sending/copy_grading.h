// Grading a typed copy against the text that was sent: the two aligned by edit distance, so
// that a missed or an extra character costs one place and not the rest of the group, the
// figures of the copy and what each character was taken for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "progress/character_record.h"

constexpr char alignmentGap = 0;  // no character on this side of the pair

enum class PairMark { right, wrong, missed, extra };

struct AlignedPair {
    char sent = alignmentGap;
    char typed = alignmentGap;
};

// Sent and typed in capitals with single spaces between words. A word space costs half a
// character when one side lacks it, and a character is never paired with a space.
std::vector<AlignedPair> alignCopy(std::string_view sent, std::string_view typed);
PairMark markOf(const AlignedPair& pair);

// One character taken for another in this copy.
struct Confusion {
    char sent;
    char typed;
    int count;
};

// Word spaces guide the alignment but are not counted.
struct CopyGrade {
    int sent = 0;
    int right = 0;
    int wrong = 0;
    int missed = 0;
    int extra = 0;
    std::vector<Confusion> confusions;  // the most frequent first, ties in order of appearance
};

CopyGrade gradeCopy(const std::vector<AlignedPair>& alignment);
// Wrong, missed and extra characters per character sent, in percent; 0 when nothing was sent.
double characterErrorRate(const CopyGrade& grade);
// "Q taken for Y 2x", the confusions of the copy in order, as CP437 text.
std::string confusionText(const Confusion& confusion);

// What each character sent was taken for, for the character record: a missed one for nothing.
ExerciseCharacters copyCharacters(const std::vector<AlignedPair>& alignment);

// A copy as it is graded: capitals, every run of spaces one space, none at either end.
std::string normalizedCopy(std::string_view text);
