// The real machine: the terminal through ncursesw, the sound sink, the system clock, CUPS,
// the serial ports through termios and the printer port through ppdev.
#pragma once

#include <memory>

#include "platform/installation.h"
#include "platform/machine.h"

// Whether the program can run in the terminal it was started in; if not, says why and what to
// do in one line on standard error. The start asks this before anything else.
bool terminalUsable();

std::unique_ptr<Machine> createRealMachine(const InstallationSettings& installation);
