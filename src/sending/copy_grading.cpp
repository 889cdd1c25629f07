/*
 * Compares a typed copy with the sent text by a cheapest-cost alignment and turns the result into
 * figures. normalizedCopy gives text the form the alignment expects, alignCopy pairs the
 * characters, and gradeCopy and copyCharacters each read those pairs independently. Nothing is
 * kept between calls.
 */
#include "sending/copy_grading.h"

#include <algorithm>
#include <limits>

#include "platform/keyboard.h"

namespace {

// Costs in half characters: a space left out or added is cheap, a character pairs with a
// space never (a miss and an extra are cheaper).
constexpr int characterGapCost = 2;
constexpr int spaceGapCost = 1;
// Cheaper than a miss plus an extra (4), so a mistaken character stays one pair.
constexpr int substitutionCost = 2;
// A quarter of the maximum leaves room to add a path's cost without overflow.
constexpr int impossible = std::numeric_limits<int>::max() / 4;

int gapCost(char c) {
    return c == ' ' ? spaceGapCost : characterGapCost;
}

int pairCost(char sent, char typed) {
    // Tested first, so that two spaces pair at no cost.
    if (sent == typed) return 0;
    if (sent == ' ' || typed == ' ') return impossible;
    return substitutionCost;
}

}  // namespace

// at(i, j) is the lowest cost of matching the first i sent characters with the first j typed.
// "ABC" against "AC" ends at cost 2: A and C pair, B is missed. Time and memory grow with the
// product of both lengths.
std::vector<AlignedPair> alignCopy(std::string_view sent, std::string_view typed) {
    const std::size_t rows = sent.size() + 1, columns = typed.size() + 1;
    std::vector<int> cost(rows * columns);
    auto at = [&](std::size_t i, std::size_t j) -> int& { return cost[i * columns + j]; };
    // Against an empty copy everything sent is missed; likewise, in the next line, everything
    // typed is extra.
    for (std::size_t i = 1; i < rows; ++i) at(i, 0) = at(i - 1, 0) + gapCost(sent[i - 1]);
    for (std::size_t j = 1; j < columns; ++j) at(0, j) = at(0, j - 1) + gapCost(typed[j - 1]);
    for (std::size_t i = 1; i < rows; ++i) {
        for (std::size_t j = 1; j < columns; ++j) {
            at(i, j) = std::min({at(i - 1, j - 1) + pairCost(sent[i - 1], typed[j - 1]),
                                 at(i - 1, j) + gapCost(sent[i - 1]),
                                 at(i, j - 1) + gapCost(typed[j - 1])});
        }
    }
    // Back from the end; a pair is preferred to a miss, a miss to an extra.
    std::vector<AlignedPair> pairs;
    std::size_t i = sent.size(), j = typed.size();
    while (i > 0 || j > 0) {
        if (i > 0 && j > 0 && at(i, j) == at(i - 1, j - 1) + pairCost(sent[i - 1], typed[j - 1])) {
            pairs.push_back({sent[--i], typed[--j]});
        } else if (i > 0 && at(i, j) == at(i - 1, j) + gapCost(sent[i - 1])) {
            pairs.push_back({sent[--i], alignmentGap});
        } else {
            // j is above 0 here: in column 0 each cost came from a miss, so the branch above has
            // matched.
            pairs.push_back({alignmentGap, typed[--j]});
        }
    }
    // The walk collected the pairs from last to first.
    std::reverse(pairs.begin(), pairs.end());
    return pairs;
}

// The gap tests must precede the comparison, or a gap would count as a wrong character.
PairMark markOf(const AlignedPair& pair) {
    if (pair.typed == alignmentGap) return PairMark::missed;
    if (pair.sent == alignmentGap) return PairMark::extra;
    return pair.sent == pair.typed ? PairMark::right : PairMark::wrong;
}

CopyGrade gradeCopy(const std::vector<AlignedPair>& alignment) {
    CopyGrade grade;
    for (const AlignedPair& pair : alignment) {
        if (pair.sent == ' ' || pair.typed == ' ') continue;
        // Extras have no sent character, so sent equals right plus wrong plus missed.
        if (pair.sent != alignmentGap) ++grade.sent;
        switch (markOf(pair)) {
            case PairMark::right:
                ++grade.right;
                break;
            case PairMark::missed:
                ++grade.missed;
                break;
            case PairMark::extra:
                ++grade.extra;
                break;
            case PairMark::wrong: {
                ++grade.wrong;
                auto known = std::find_if(grade.confusions.begin(), grade.confusions.end(),
                                          [&](const Confusion& c) {
                                              return c.sent == pair.sent && c.typed == pair.typed;
                                          });
                if (known == grade.confusions.end()) {
                    grade.confusions.push_back({pair.sent, pair.typed, 1});
                } else {
                    ++known->count;
                }
                break;
            }
        }
    }
    // A plain sort could reorder confusions with equal counts.
    std::stable_sort(grade.confusions.begin(), grade.confusions.end(),
                     [](const Confusion& a, const Confusion& b) { return a.count > b.count; });
    return grade;
}

double characterErrorRate(const CopyGrade& grade) {
    if (grade.sent == 0) return 0;
    // Extras can push this above 100: 5 sent, 1 wrong and 5 extra give 120.
    return 100.0 * (grade.wrong + grade.missed + grade.extra) / grade.sent;
}

std::string confusionText(const Confusion& c) {
    return std::string(1, c.sent) + " taken for " + std::string(1, c.typed) + " " +
           std::to_string(c.count) + "x";
}

ExerciseCharacters copyCharacters(const std::vector<AlignedPair>& alignment) {
    ExerciseCharacters tallies;
    for (const AlignedPair& p : alignment) {
        // An extra character belongs to no sent one, so it enters no tally.
        if (p.sent == alignmentGap || p.sent == ' ') continue;
        addGradedCharacter(tallies, p.sent, p.typed == alignmentGap ? noAnswer : p.typed);
    }
    return tallies;
}

std::string normalizedCopy(std::string_view text) {
    std::string copy;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            // Leading blanks are dropped and a run keeps its first, so at most one is left to
            // remove at the end.
            if (!copy.empty() && copy.back() != ' ') copy.push_back(' ');
        } else {
            // The cast keeps codes above 127 from turning negative where char is signed.
            copy.push_back(static_cast<char>(upperCase(static_cast<unsigned char>(c))));
        }
    }
    if (!copy.empty() && copy.back() == ' ') copy.pop_back();
    return copy;
}
