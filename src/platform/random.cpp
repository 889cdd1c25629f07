/*
 * Draws from one shared Mersenne Twister, which repeats the same sequence until it is reseeded.
 */
#include "platform/random.h"

#include <random>

#include "platform/clock.h"

namespace {
std::mt19937 generator{0};
}

void seedRandom(unsigned seed) {
    generator.seed(seed);
}

void randomize() {
    seedRandom(static_cast<unsigned>(hundredthsSinceMidnight(timeOfDay())));
}

int randomInt(int n) {
    // The distribution needs an upper bound of at least 0.
    if (n <= 0) return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(generator);
}
