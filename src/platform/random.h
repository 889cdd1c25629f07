// The program's one random generator, seeded from the machine's clock.
#pragma once

void randomize();      // seeds from the time of day
int randomInt(int n);  // uniform 0 .. n-1; 0 when n <= 0
void seedRandom(unsigned seed);
