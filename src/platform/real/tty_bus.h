// The UART and interrupt-controller bus of COM1..COM4, emulated on Linux ttys: register writes
// become termios settings and modem-line calls, MSR reads come from the tty's modem lines, and
// a receive thread runs the installed interrupt handler.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/machine.h"

void ttyBusConfigure(const std::array<std::string, 4>& comDevices);
std::uint8_t ttyBusIn(std::uint16_t port);
void ttyBusOut(std::uint16_t port, std::uint8_t value);
InterruptHandler ttyBusVector(int number);
void ttyBusSetVector(int number, InterruptHandler handler);
void ttyBusSetInterruptsEnabled(bool enabled);
void ttyBusShutdown();  // closes every device and stops the receive thread
