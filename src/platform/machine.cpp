#include "platform/machine.h"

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

CalendarTime Machine::localTime() {
    return systemLocalTime();
}
