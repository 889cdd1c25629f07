#include "platform/real/process/monotonic_clock.h"

#include <time.h>

std::int64_t monotonicClockNs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}
