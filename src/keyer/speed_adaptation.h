// The automatic speed setting: the decoder's windows follow the student's own keying. The dot
// unit and the dash's weight come from the latest key-down periods, split into a short and a
// long cluster, so that a few wrong elements and dashes that are not three dots long do not
// mislead it; the student's letter space comes from the pauses that ended a character and
// places the word space. The estimates are smoothed from one adaptation to the next.
#pragma once

#include <array>
#include <cstddef>

#include "keyer/keyer_windows.h"

// The latest classified key-down periods and character-ending pauses of a run (hundredths)
// and the estimates so far.
struct ElementStats {
    static constexpr std::size_t kept = 18;  // two adaptations' worth
    std::array<int, kept> recent{};
    std::size_t recorded = 0;  // since the run began; recent holds the last `kept`
    static constexpr std::size_t keptPauses = 12;
    std::array<int, keptPauses> pauses{};  // from a release to the press after a character
    std::size_t pausesRecorded = 0;
    int sinceAdaptation = 0;
    double dotUnit = 0;      // hundredths; 0 before the first adaptation of the run
    double dashWeight = 0;   // a dash in dot units
    double letterSpace = 0;  // hundredths; 0 while there are too few pauses
};

void recordElement(ElementStats& stats, int durationHundredths);
// A pause from the last release of a character to the next press.
void recordPause(ElementStats& stats, int pauseHundredths);
// Every ninth recorded element: new windows from the estimated dot unit (the dot minimum
// stays). Returns whether the windows were rewritten.
bool adaptKeyerTiming(ElementStats& stats, KeyerWindows& windows);
