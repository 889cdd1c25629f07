// The automatic speed setting: the receiver's windows follow the student's own keying, after
// every element. The dot and the dash come from the latest key-down periods, split into a
// short and a long cluster, so that dashes that are not three dots long and dots clipped short
// do not mislead it; the gap inside a character comes from the latest key-up periods, apart
// from the dots, so that a fist whose dots are short or long still ends its characters where
// its gaps say. The window of the latest periods is short, so that a change of speed either
// way is followed within a few characters, and from the first elements of a run on at any
// speed; while the speed holds it is twice as long, so that an uneven fist's windows spread less.
#pragma once

#include <array>
#include <cstddef>

#include "keyer/keyer_windows.h"

// The latest key-down and key-up periods of a run (ms) and the estimates so far.
struct ElementStats {
    static constexpr std::size_t kept = 96;
    std::array<int, kept> marks{};
    std::size_t marksRecorded = 0;  // since the run began; marks holds the last `kept`
    // Gaps from a release to the next press, and those after a character ended, each with
    // the dot estimate when it came (0 before the first), to be taken at the present pace.
    std::array<int, kept> gaps{};
    std::array<double, kept> gapDots{};
    std::size_t gapsRecorded = 0;
    std::array<int, kept> pauses{};
    std::array<double, kept> pauseDots{};
    std::size_t pausesRecorded = 0;
    double dotMs = 0;  // 0 before the first estimate of the run
    double dashMs = 0;
    bool speedChanging = false;  // the estimates follow the latest few periods
};

void recordMark(ElementStats& stats, int ms);
// A gap; `afterCharacter`: the pattern before it had ended.
void recordGap(ElementStats& stats, int ms, bool afterCharacter);
// New windows from the latest periods (the dot minimum stays), once there are a few. Returns
// whether the windows changed.
bool adaptKeyerTiming(ElementStats& stats, KeyerWindows& windows);
