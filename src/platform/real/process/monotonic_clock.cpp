/*
 * Reads the monotonic clock as one nanosecond count and sleeps for a span or until such a count.
 */
#include "platform/real/process/monotonic_clock.h"

#include <time.h>

#include <cerrno>

namespace {

constexpr std::int64_t nsPerSecond = 1'000'000'000;

timespec asTimespec(std::int64_t ns) {
    return {static_cast<time_t>(ns / nsPerSecond), static_cast<long>(ns % nsPerSecond)};
}

}  // namespace

std::int64_t monotonicClockNs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * nsPerSecond + t.tv_nsec;
}

void sleepNs(std::int64_t ns) {
    const timespec t = asTimespec(ns);
    nanosleep(&t, nullptr);
}

bool sleepUntilNs(std::int64_t ns) {
    const timespec t = asTimespec(ns);
    // The deadline is absolute, so a past one returns at once; the error comes back as the result,
    // not in errno.
    return clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) != EINTR;
}
