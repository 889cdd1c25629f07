/*
 * Turns recent mistakes into a table of weights, one slot per byte value, and draws characters in
 * proportion to them. The loader fills the table from the character record; the two drawing
 * functions read it through weightOf. Until a load succeeds the weights are all 1, so drawing is
 * even.
 */
#include "sending/weak_characters.h"

#include <algorithm>
#include <array>

#include "base/exercise_settings.h"
#include "platform/random.h"
#include "progress/character_record.h"

namespace {

// As if every character had also been sent this many times without a mistake.
constexpr int smoothingOccurrences = 5;
// An error rate of a half gives about 3.7 times the normal weight.
constexpr double weightPerErrorRate = 6.0;
constexpr int drawSteps = 1000;  // the resolution of a weighted choice

std::array<double, 256> weights = [] {
    std::array<double, 256> w;
    w.fill(1.0);
    return w;
}();

double largestWeight(std::string_view pool) {
    double largest = 1.0;
    for (char c : pool) largest = std::max(largest, weightOf(c));
    return largest;
}

}  // namespace

// The five extra occurrences also keep the divisor above zero. With 5 wrong of 10 the rate is 5 /
// 15 and the weight 3; 20 wrong of 20 would give 5.8 and is held at 4.
double characterWeight(int recentGraded, int recentWrong) {
    const double rate = double(recentWrong) / double(recentGraded + smoothingOccurrences);
    return std::clamp(1.0 + weightPerErrorRate * rate, 1.0, maxCharacterWeight);
}

void clearCharacterWeights() {
    weights.fill(1.0);
}

void loadCharacterWeights() {
    // Clearing first leaves normal weights when the setting is off or the record can't be read.
    clearCharacterWeights();
    if (exerciseSettings.weakCharactersOften == 0) return;
    CharacterRecord record;
    if (readCharacterRecord(record) != LineFileRead::read) return;
    for (std::size_t c = 0; c < weights.size(); ++c) {
        const CharacterFigures& f = record.characters[c];
        weights[c] = characterWeight(static_cast<int>(f.recent.size()), recentWrong(f));
    }
}

double weightOf(char c) {
    // A plain char may be negative, so it is made unsigned before it serves as an index.
    return weights[static_cast<unsigned char>(c)];
}

bool weightedCandidateKept(char c, std::string_view pool) {
    const double largest = largestWeight(pool);
    const double w = weightOf(c);
    if (w >= largest) return true;
    // With weights 1 and 3 in the pool, the lighter character passes for draws below 333 of 1000.
    return randomInt(drawSteps) < static_cast<int>(w / largest * drawSteps);
}

char drawWeightedCharacter(std::string_view pool) {
    if (pool.empty()) return ' ';
    double total = 0;
    for (char c : pool) total += weightOf(c);
    // With weights 1 and 3 the total is 4: draw 249 gives 0.996 and picks the first, draw 250
    // gives exactly 1 and picks the second.
    double point = total * randomInt(drawSteps) / drawSteps;
    for (char c : pool) {
        point -= weightOf(c);
        if (point < 0) return c;
    }
    // Reached only if rounding in the subtractions leaves the point at zero or just above.
    return pool.back();
}
