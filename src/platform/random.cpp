/*
 * Holds two Mersenne Twister generators that are seeded together from one value but drawn from
 * separately, so draws from one never shift the sequence of the other.
 */
#include "platform/random.h"

#include <random>

#include "platform/clock.h"

namespace {
std::mt19937 generator{0};
std::mt19937 bandGenerator{0};
bool seedFixed = false;

// The band's generator follows the same seed on a stream of its own.
constexpr unsigned bandStream = 0x9E3779B9u;
}  // namespace

void seedRandom(unsigned seed) {
    generator.seed(seed);
    bandGenerator.seed(seed ^ bandStream);
    seedFixed = false;
}

void fixRandomSeed(unsigned seed) {
    seedRandom(seed);
    // Must follow seedRandom, which clears the flag; set before it, the next randomize() would
    // reseed from the clock.
    seedFixed = true;
}

void randomize() {
    if (seedFixed) return;
    seedRandom(static_cast<unsigned>(hundredthsSinceMidnight(timeOfDay())));
}

int randomInt(int n) {
    if (n <= 0) return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(generator);
}

int bandRandomInt(int n) {
    if (n <= 0) return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(bandGenerator);
}

std::uint32_t bandRandomBits() {
    return static_cast<std::uint32_t>(bandGenerator());
}
