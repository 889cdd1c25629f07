#include "platform/real/real_machine.h"

std::unique_ptr<Machine> createRealMachine(const InstallationSettings&) { return nullptr; }
