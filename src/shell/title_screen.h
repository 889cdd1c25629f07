// The animated title at start, with the check of the millisecond wait against the clock.
#pragma once

// The factor the 2-second check measures from d hundredths of clock time (0 when the clock
// did not advance).
int measuredTimingFactor(int hundredths);
bool timingFactorAccepted(int measured, int timingFactor);

void runTitleScreen();
