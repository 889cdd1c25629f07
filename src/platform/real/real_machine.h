// The real machine: the terminal through ncursesw, the sound sink, the system clock, CUPS,
// the serial ports through termios and the printer port through ppdev.
#pragma once

#include <memory>

#include "platform/installation.h"
#include "platform/machine.h"

std::unique_ptr<Machine> createRealMachine(const InstallationSettings& installation);
