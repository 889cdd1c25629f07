// Time of day with hundredths, and the counts the program forms from it.
#pragma once

#include <cstdint>

#include "platform/machine.h"

TimeOfDay timeOfDay();
std::int64_t monotonicMicroseconds();  // the machine's forward-only clock
CalendarTime localTime();              // the machine's date and time
// The system's local date and time, also where no machine runs (the progress command).
CalendarTime systemLocalTime();
// hours * 360000 + minutes * 6000 + seconds * 100 + hundredths
std::int32_t hundredthsSinceMidnight(const TimeOfDay& t);
// The same to the millisecond: ten times as many, and the millisecond within the hundredth.
std::int32_t millisecondsSinceMidnight(const TimeOfDay& t);
// hours * 3600 + minutes * 60 + seconds
std::int32_t secondsSinceMidnight(const TimeOfDay& t);
