// The printer through CUPS: a destination's state as the PC BIOS printer status byte, and a
// print as one text job. Each takes at most about ten seconds, whatever the server does, and
// returns at once when a termination signal is pending.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/printer.h"

struct DestinationState {
    std::string state;      // printer-state: "3" idle, "4" printing, "5" stopped
    std::string accepting;  // printer-is-accepting-jobs: "true" / "false"
    std::string reasons;    // printer-state-reasons, comma-separated
};

// Nothing for a destination that was not found.
int printerStatusOf(const std::optional<DestinationState>& destination);

// name empty: the CUPS default destination.
int cupsPrinterStatus(const std::string& name);
bool cupsPrintLines(const std::string& name, const std::vector<std::string>& cp437Lines);
