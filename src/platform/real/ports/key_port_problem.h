// The short texts that say why a hand-key device could not be opened: shown on the keyer
// screen and written to the log.
#pragma once

#include <string>
#include <string_view>

// The reason for an errno value; accessGroup names the group that grants access.
std::string deviceOpenProblem(int error, std::string_view accessGroup);
// "device: reason" in at most keyPortProblemLength characters; a long device name keeps its
// end.
std::string shortDeviceProblem(const std::string& device, const std::string& reason);
// The reason while the installation names no device for a port ("COM1", "LPT2").
std::string noDeviceSetProblem(const std::string& port);
// The log line: "COM1 /dev/ttyS0: reason".
std::string deviceProblemLogLine(const std::string& port, const std::string& device,
                                 const std::string& reason);
