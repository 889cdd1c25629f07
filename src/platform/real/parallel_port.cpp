/*
 * Reads the status lines of two parallel ports through Linux's ppdev interface. A port is opened
 * and claimed at its first status read, not when it is configured, and its descriptor is then kept
 * until closePrinterPorts.
 */
#include "platform/real/parallel_port.h"

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

struct PrinterPort {
    std::string device;
    bool tried = false;
    int fd = -1;
};

std::array<PrinterPort, 2> ports;

int openPort(const std::string& device) {
    const int fd = open(device.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return -1;
    if (ioctl(fd, PPCLAIM) != 0) {
        close(fd);
        return -1;
    }
    // Data lines high: a key wired from a data pin to acknowledge works as well as one to ground.
    unsigned char data = 0xFF;
    ioctl(fd, PPWDATA, &data);
    return fd;
}

}  // namespace

std::optional<int> printerPortIndex(std::uint16_t port) {
    if (port == lpt1Status) return 0;
    if (port == lpt2Status) return 1;
    return std::nullopt;
}

void configurePrinterPorts(const std::array<std::string, 2>& devices) {
    // Closes the old descriptors first, since the loop below overwrites them.
    closePrinterPorts();
    for (std::size_t i = 0; i < ports.size(); ++i) ports[i] = PrinterPort{devices[i]};
}

std::uint8_t readPrinterPortStatus(int index) {
    PrinterPort& p = ports[static_cast<std::size_t>(index)];
    if (!p.tried) {
        // Set even if the open fails: a missing device is tried once, not at every poll, until the
        // ports are closed or configured again.
        p.tried = true;
        p.fd = openPort(p.device);
    }
    unsigned char status = noPrinterPortStatus;
    if (p.fd < 0 || ioctl(p.fd, PPRSTATUS, &status) != 0) return noPrinterPortStatus;
    return status;
}

void closePrinterPorts() {
    for (auto& p : ports) {
        if (p.fd >= 0) {
            ioctl(p.fd, PPRELEASE);
            close(p.fd);
        }
        p.fd = -1;
        p.tried = false;
    }
}
