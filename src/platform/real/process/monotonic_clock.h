// The monotonic clock in nanoseconds, which the sound sinks pace and wait by.
#pragma once

#include <cstdint>

std::int64_t monotonicClockNs();
