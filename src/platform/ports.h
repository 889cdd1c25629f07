// Port I/O and interrupts, as the hand-key drivers address them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/machine.h"

// What the keyerPort setting's values mean; 0 is not set.
constexpr int lastComKeyerPort = 4;  // 1..4: COM1..COM4, the key on DTR -> DSR
constexpr int lpt1KeyerPort = 5;     // the key on LPT1's acknowledge line
constexpr int lpt2KeyerPort = 6;     // the key on LPT2's acknowledge line

std::uint8_t portIn(std::uint16_t port);
void portOut(std::uint16_t port, std::uint8_t value);
InterruptHandler interruptVector(int number);
void setInterruptVector(int number, InterruptHandler handler);
void disableInterrupts();
void enableInterrupts();
std::uint8_t readHandlerCodeByte(int vector, int offset);
void softwareInterrupt(int number, CpuRegisters& registers);
// Why the hand-key port (the keyerPort value: 1..4 COM, 5 and 6 LPT) has no device: the device
// and the reason in at most keyPortProblemLength characters; empty while it works.
constexpr std::size_t keyPortProblemLength = 64;
std::string keyPortProblem(int keyerPort);
