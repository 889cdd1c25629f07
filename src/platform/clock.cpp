#include "platform/clock.h"

TimeOfDay timeOfDay() {
    return machine().timeOfDay();
}

std::int32_t hundredthsSinceMidnight(const TimeOfDay& t) {
    return t.hours * 360000 + t.minutes * 6000 + t.seconds * 100 + t.hundredths;
}

std::int32_t secondsSinceMidnight(const TimeOfDay& t) {
    return t.hours * 3600 + t.minutes * 60 + t.seconds;
}
