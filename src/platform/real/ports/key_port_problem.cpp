/*
 * Builds the texts for a port that cannot be used: an errno value or a missing device path becomes
 * a short reason, which is then joined with the device into a text of limited length, or with port
 * and device into an uncut log line.
 */
#include "platform/real/ports/key_port_problem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/ports.h"

std::string deviceOpenProblem(int error, std::string_view accessGroup) {
    switch (error) {
        case ENOENT:
            return "no such device";
        case EACCES:
        case EPERM:
            return "permission denied: is your user in group " + std::string(accessGroup) + "?";
        case EBUSY:
            return "busy: another program holds it";
        case ENXIO:
        case ENODEV:
        case EIO:
            return "no device behind it (unplugged?)";
        default:
            return std::strerror(error);
    }
}

std::string shortDeviceProblem(const std::string& device, const std::string& reason) {
    constexpr std::string_view ellipsis = "...";
    // The reason and its ": " come first, the name gets what is left. The min stops the unsigned
    // subtraction from wrapping: a reason that fills the limit gives 0.
    const std::size_t room =
        keyPortProblemLength - std::min(keyPortProblemLength, reason.size() + 2);
    std::string name = device;
    if (name.size() > room) {
        // With room 10 a longer name becomes "..." and its last 7 characters; with room 3 or less
        // it is dropped, and its ": " with it.
        name = room > ellipsis.size()
                   ? std::string(ellipsis) + name.substr(name.size() - (room - ellipsis.size()))
                   : "";
    }
    // A reason too long for the limit alone (a device lost mid-run) is cut: the log has it whole.
    return ((name.empty() ? "" : name + ": ") + reason).substr(0, keyPortProblemLength);
}

std::string noDeviceSetProblem(const std::string& port) {
    return "no device set (ZAM_MORSE_" + port + ")";
}

std::string deviceProblemLogLine(const std::string& port, const std::string& device,
                                 const std::string& reason) {
    return port + " " + device + ": " + reason;
}
