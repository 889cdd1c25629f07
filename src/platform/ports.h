// Port I/O and interrupts, as the hand-key drivers address them.
#pragma once

#include <cstdint>

#include "platform/machine.h"

std::uint8_t portIn(std::uint16_t port);
void portOut(std::uint16_t port, std::uint8_t value);
InterruptHandler interruptVector(int number);
void setInterruptVector(int number, InterruptHandler handler);
void disableInterrupts();
void enableInterrupts();
std::uint8_t readHandlerCodeByte(int vector, int offset);
void softwareInterrupt(int number, CpuRegisters& registers);
