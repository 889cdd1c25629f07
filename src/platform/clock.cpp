/*
 * Passes time queries to the current machine and turns a time of day into counts since midnight;
 * systemLocalTime asks the operating system instead.
 */
#include "platform/clock.h"

#include <ctime>

TimeOfDay timeOfDay() {
    return machine().timeOfDay();
}

std::int64_t monotonicMicroseconds() {
    return machine().monotonicUs();
}

CalendarTime localTime() {
    return machine().localTime();
}

CalendarTime systemLocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    constexpr int secondsPerMinute = 60;
    // The C library counts years from 1900 and months from 0. The last field is the offset from
    // UTC in minutes: 3600 seconds become 60.
    return {local.tm_year + 1900,
            local.tm_mon + 1,
            local.tm_mday,
            local.tm_hour,
            local.tm_min,
            local.tm_sec,
            static_cast<int>(local.tm_gmtoff / secondsPerMinute)};
}

std::int32_t hundredthsSinceMidnight(const TimeOfDay& t) {
    return t.hours * 360000 + t.minutes * 6000 + t.seconds * 100 + t.hundredths;
}

std::int32_t millisecondsSinceMidnight(const TimeOfDay& t) {
    // One second, 23 hundredths and millisecond 4 give 123 * 10 + 4 = 1234.
    return hundredthsSinceMidnight(t) * 10 + t.millisecond;
}

std::int32_t secondsSinceMidnight(const TimeOfDay& t) {
    return t.hours * 3600 + t.minutes * 60 + t.seconds;
}
