// The status registers of LPT1 and LPT2 read through Linux ppdev. The hand key pulls the
// acknowledge line (status bit 6) low; a port that cannot be opened reads "key up", and the
// log and printerPortProblem() say why.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/models/pc_serial_registers.h"

constexpr std::uint8_t noPrinterPortStatus = 0xFF;

// 0 for LPT1's status register, 1 for LPT2's, nothing for any other port.
std::optional<int> printerPortIndex(std::uint16_t port);

void configurePrinterPorts(const std::array<std::string, 2>& devices);
// Opens the device on first use (and claims the port); noPrinterPortStatus without one.
std::uint8_t readPrinterPortStatus(int index);
// Why the port has no device (tried first if it was not yet), as for the COM ports; empty
// when it works.
std::string printerPortProblem(int index);
void closePrinterPorts();
