// Weak characters come more often: each character's weight follows its recent error rate in
// the character record, smoothed so that a character without a record has the normal weight 1,
// and bounded by maxCharacterWeight. The generator and the drill use the weights while the
// setting is on; with it off nothing is drawn differently.
#pragma once

#include <string_view>

inline constexpr double maxCharacterWeight = 4.0;

// The weight of a character with this many wrong among its recent graded occurrences.
double characterWeight(int recentGraded, int recentWrong);

// Reads the record for the weights when the setting is on; otherwise every weight is 1.
void loadCharacterWeights();
void clearCharacterWeights();
double weightOf(char c);
// A candidate drawn from the pool is kept with its weight's share of the largest weight in
// the pool. Draws a random number only when the weights differ there.
bool weightedCandidateKept(char c, std::string_view pool);
// One character of the pool, each with the chance of its weight.
char drawWeightedCharacter(std::string_view pool);
