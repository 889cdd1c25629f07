#include "platform/machine.h"

#include <cstdlib>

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
