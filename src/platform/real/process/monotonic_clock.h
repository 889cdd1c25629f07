// The monotonic clock in nanoseconds, which the sound sinks pace and wait by, and the sleeps
// measured on it.
#pragma once

#include <cstdint>

std::int64_t monotonicClockNs();
// Sleeps for ns nanoseconds; a signal may end the sleep early.
void sleepNs(std::int64_t ns);
// Sleeps until the clock reads ns; false when a signal ended the sleep before.
bool sleepUntilNs(std::int64_t ns);
