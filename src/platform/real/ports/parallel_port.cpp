/*
 * Answers printer-port status reads from two slots, one for each port, that remember whether an
 * open was tried, its descriptor and why it failed. A status read and a question for the problem
 * both go through tryOnce, so whichever comes first opens and claims the device. A failed open is
 * not repeated until closing or configuring the ports resets the slot. The index must be 0 or 1,
 * as printerPortIndex gives it.
 */
#include "platform/real/ports/parallel_port.h"

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/log.h"
#include "platform/real/ports/key_port_problem.h"

namespace {

// Once tried is set, either fd is 0 or more and the port is claimed, or problem says why not.
struct PrinterPort {
    std::string device;
    bool tried = false;
    int fd = -1;
    std::string problem;  // why the open failed
};

std::array<PrinterPort, 2> ports;

// A descriptor, or -1 and errno.
int openPort(const std::string& device) {
    if (device.empty()) {
        errno = ENOENT;
        return -1;
    }
    const int fd = open(device.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return -1;
    // ppdev refuses register access on a port that is not claimed.
    if (ioctl(fd, PPCLAIM) != 0) {
        // The close may change errno, which the caller reads.
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    // Data lines high: a key wired from a data pin to acknowledge works as well as one to ground.
    unsigned char data = 0xFF;
    ioctl(fd, PPWDATA, &data);
    return fd;
}

std::string portName(int index) {
    return "LPT" + std::to_string(index + 1);
}

// The device path, or the port's name while none is set.
std::string deviceName(int index) {
    const std::string& device = ports[static_cast<std::size_t>(index)].device;
    return device.empty() ? portName(index) : device;
}

// The first use opens the device; a failure is logged once.
void tryOnce(int index) {
    PrinterPort& p = ports[static_cast<std::size_t>(index)];
    if (p.tried) return;
    p.tried = true;
    p.fd = openPort(p.device);
    if (p.fd >= 0) return;
    // Taken before the texts are built, since that may change errno. ENOTTY here means that the
    // file opened but does not know the claim call.
    const int error = errno;
    p.problem = p.device.empty()  ? noDeviceSetProblem(portName(index))
                : error == ENOTTY ? "not a printer port"
                                  : deviceOpenProblem(error, "lp");
    logLine(deviceProblemLogLine(portName(index), deviceName(index), p.problem));
}

}  // namespace

std::optional<int> printerPortIndex(std::uint16_t port) {
    if (port == lpt1Status) return 0;
    if (port == lpt2Status) return 1;
    return std::nullopt;
}

void configurePrinterPorts(const std::array<std::string, 2>& devices) {
    // The old descriptors must be closed before their slots are overwritten, or they would leak.
    closePrinterPorts();
    for (std::size_t i = 0; i < ports.size(); ++i) ports[i] = PrinterPort{devices[i]};
}

std::uint8_t readPrinterPortStatus(int index) {
    tryOnce(index);
    PrinterPort& p = ports[static_cast<std::size_t>(index)];
    unsigned char status = noPrinterPortStatus;
    // A failed read leaves the slot open, so the next call tries the device again.
    if (p.fd < 0 || ioctl(p.fd, PPRSTATUS, &status) != 0) return noPrinterPortStatus;
    return status;
}

std::string printerPortProblem(int index) {
    tryOnce(index);
    const PrinterPort& p = ports[static_cast<std::size_t>(index)];
    if (p.problem.empty()) return {};
    return shortDeviceProblem(deviceName(index), p.problem);
}

void closePrinterPorts() {
    for (auto& p : ports) {
        if (p.fd >= 0) {
            ioctl(p.fd, PPRELEASE);
            close(p.fd);
        }
        // The path stays, so the next use opens the same device again.
        p.fd = -1;
        p.tried = false;
        p.problem.clear();
    }
}
