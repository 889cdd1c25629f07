/*
 * Holds the pointer to the current machine, which setMachine must set before machine() is called.
 */
#include "platform/machine.h"

#include <cmath>
#include <cstdlib>

#include "platform/clock.h"

namespace {
Machine* currentMachine = nullptr;
}

Machine& machine() {
    if (currentMachine == nullptr) std::abort();  // a program path ran before main() set one
    return *currentMachine;
}

void setMachine(Machine* m) {
    currentMachine = m;
}

// Three calls with 0.4 return 0, 1, 0 and leave carry at 0.4, -0.2, 0.2.
int MillisecondCarry::take(double ms) {
    const double wanted = ms + carry;
    const auto whole = static_cast<int>(std::lround(wanted));
    carry = wanted - whole;
    return whole;
}

CalendarTime Machine::localTime() {
    return systemLocalTime();
}
