// The calibration of timingFactor against the time-of-day clock, and the PARIS speed test.
#pragma once

// Measures a 5000 ms wait in hundredths of the clock, derives the factor, then lets the user
// move it in steps of 100 until Esc or Enter.
void calibrateTimingFactor();

// Keys twelve times PARIS at 60 characters per minute through the text copy sheet; the speed
// and letter space stay at 60 and 3.
void parisTest();
