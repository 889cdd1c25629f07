// The program's random generators, seeded from the machine's clock, or from one seed for a
// whole run when it is fixed (for tests and recordings).
#pragma once

#include <cstdint>

void randomize();      // seeds from the time of day, unless the run's seed is fixed
int randomInt(int n);  // uniform 0 .. n-1; 0 when n <= 0
void seedRandom(unsigned seed);
// Seeds both generators once for the whole run: randomize() then leaves them going on.
void fixRandomSeed(unsigned seed);

// The band conditions draw from a generator of their own, so that the groups and letters an
// exercise picks are the same with or without them.
int bandRandomInt(int n);
std::uint32_t bandRandomBits();
