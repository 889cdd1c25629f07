// The clock of the machines that tests, benchmarks and fuzz targets run the program on: time
// passes only when the machine says so, and the time of day follows from a start of day.
#pragma once

#include <cstdint>

#include "platform/machine.h"

struct VirtualClock {
    std::int64_t nowMs = 0;                          // since the run started
    std::int64_t startOfDayMs = 10LL * 3600 * 1000;  // the time of day at nowMs 0
};

TimeOfDay timeOfDayAt(const VirtualClock& clock);
// From now on the clock reads this time of day.
void setTimeOfDay(VirtualClock& clock, int hours, int minutes, int seconds, int hundredths);
