/*
 * Converts virtual time to a time of day and sets it by shifting the start of day.
 */
#include "support/virtual_clock.h"

namespace {
constexpr std::int64_t dayMs = 24LL * 3600 * 1000;
}

TimeOfDay timeOfDayAt(const VirtualClock& clock) {
    // The second remainder lifts a negative sum into the day: -1000 becomes 86399000, which reads
    // 23:59:59.
    const std::int64_t ms = ((clock.startOfDayMs + clock.nowMs) % dayMs + dayMs) % dayMs;
    TimeOfDay t;
    t.hours = static_cast<int>(ms / 3600000);
    t.minutes = static_cast<int>(ms / 60000 % 60);
    t.seconds = static_cast<int>(ms / 1000 % 60);
    t.hundredths = static_cast<int>(ms / 10 % 100);
    t.millisecond = static_cast<int>(ms % 10);
    return t;
}

void setTimeOfDay(VirtualClock& clock, int hours, int minutes, int seconds, int hundredths) {
    clock.startOfDayMs =
        ((hours * 60LL + minutes) * 60 + seconds) * 1000 + hundredths * 10 - clock.nowMs;
}
