/*
 * Carries out on a Linux tty what a UART's registers ask for. realTtyLineOps hands out the device
 * functions as a table, while ttyLineSettings, ttyModemChange and ttyModemStatus translate between
 * register bits and tty values without touching a device. openTty keeps the line's found state in
 * a slot of savedLines, and closeTty or restoreTtyLinesAtCrash puts it back. The descriptor is the
 * key to the slot, so a line opened here must also be closed here.
 */
#include "platform/real/ports/tty_line.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>

#include "platform/log.h"
#include "platform/models/pc_serial_registers.h"
#include "platform/real/ports/key_port_problem.h"

namespace {

// The standard rates a tty takes, each with its termios speed.
struct BaudRate {
    int baud;
    speed_t speed;
};
constexpr BaudRate baudRates[] = {
    {50, B50},       {75, B75},         {110, B110},   {134, B134},     {150, B150},
    {200, B200},     {300, B300},       {600, B600},   {1200, B1200},   {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600}, {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200},
};

// Takes the nearest rate: 1000 gives 1200 (200 away), not 600 (400 away). On a tie the lower rate
// stays, since the table ascends and the comparison is strict; anything above the table gives
// 115200.
int standardBaud(double baud) {
    int best = baudRates[0].baud;
    for (const BaudRate& rate : baudRates) {
        if (std::abs(rate.baud - baud) < std::abs(best - baud)) best = rate.baud;
    }
    return best;
}

// Rates come from standardBaud(), so one of the table's always matches.
speed_t termiosSpeed(int baud) {
    for (const BaudRate& rate : baudRates) {
        if (rate.baud == baud) return rate.speed;
    }
    return B115200;
}

tcflag_t characterSize(int dataBits) {
    switch (dataBits) {
        case 5:
            return CS5;
        case 6:
            return CS6;
        case 7:
            return CS7;
        default:
            return CS8;
    }
}

// A line as the program found it. A slot is published by storing its descriptor last, so a
// crash handler sees only complete slots.
struct SavedLine {
    // -1 marks a slot that is free or still being filled.
    std::atomic<int> fd = -1;
    termios modes{};
    bool modesKnown = false;
    int modemBits = 0;
    bool modemKnown = false;
    serial_struct serial{};
    bool serialKnown = false;
};
constexpr std::size_t savedLineSlots = 2 * comPortCount;
std::array<SavedLine, savedLineSlots> savedLines;

// Asked for -1 it finds a free slot.
SavedLine* savedLineOf(int fd) {
    for (SavedLine& line : savedLines)
        if (line.fd.load() == fd) return &line;
    return nullptr;
}

// Saves the line and asks for low latency where the driver allows it (USB adapters).
void saveLine(int fd) {
    SavedLine* line = savedLineOf(-1);
    // With every slot taken the line still works, but its close has nothing to put back.
    if (line == nullptr) return;
    line->modesKnown = tcgetattr(fd, &line->modes) == 0;
    line->modemKnown = ioctl(fd, TIOCMGET, &line->modemBits) == 0;
    line->serialKnown = ioctl(fd, TIOCGSERIAL, &line->serial) == 0;
    if (line->serialKnown) {
        // The change goes into a copy, so the restore brings back the flags as found.
        serial_struct lowLatency = line->serial;
        lowLatency.flags |= ASYNC_LOW_LATENCY;
        (void)ioctl(fd, TIOCSSERIAL, &lowLatency);  // refused by some drivers: no matter
    }
    line->fd.store(fd);
}

// Async-signal-safe: system calls only.
void restoreLine(const SavedLine& line, int fd) {
    if (line.serialKnown) (void)ioctl(fd, TIOCSSERIAL, &line.serial);
    if (line.modesKnown) (void)tcsetattr(fd, TCSANOW, &line.modes);
    if (line.modemKnown) {
        const int outputs = TIOCM_DTR | TIOCM_RTS;
        // With DTR found on and RTS off, raise holds DTR and drop holds RTS. The input lines are
        // masked out, as they cannot be set from this side.
        const int raise = line.modemBits & outputs;
        const int drop = outputs & ~line.modemBits;
        if (raise != 0) (void)ioctl(fd, TIOCMBIS, &raise);
        if (drop != 0) (void)ioctl(fd, TIOCMBIC, &drop);
    }
}

// The terminal the program runs in: standard input, output, error or /dev/tty.
bool isOwnTerminal(int fd) {
    struct stat device {};
    if (fstat(fd, &device) != 0) return false;
    // An open /dev/tty shows its own device number, not that of the terminal behind it, so the
    // comparison below would miss it.
    if (device.st_rdev == makedev(5, 0)) return true;  // /dev/tty
    // Comparing device numbers finds the terminal under another path too.
    for (int own : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        struct stat terminal {};
        if (isatty(own) && fstat(own, &terminal) == 0 && terminal.st_rdev == device.st_rdev)
            return true;
    }
    return false;
}

TtyOpenResult openTty(const std::string& device) {
    // Non-blocking: the open must not wait for a carrier.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {-1, errno};
    // Both checks come before any setting is changed: raw mode on the program's own terminal would
    // upset its input and output.
    const int refusal = !isatty(fd) ? ENOTTY : isOwnTerminal(fd) ? ttyOwnTerminal : 0;
    if (refusal != 0) {
        ::close(fd);
        return {-1, refusal};
    }
    saveLine(fd);
    return {fd, 0};
}

void closeTty(int fd) {
    if (SavedLine* line = savedLineOf(fd)) {
        restoreLine(*line, fd);
        // Freed before the close: after it the number may name another file, to which a crash
        // would then apply this line's settings.
        line->fd.store(-1);
    }
    ::close(fd);
}

bool applyTtyLine(int fd, const TtyLineSettings& line) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) return false;
    // Raw mode passes bytes unchanged, without echo, line editing or signal characters.
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    // The flags start from what the tty had, so the bits chosen below are cleared first. Without
    // HUPCL the last close does not drop the modem lines, and without CRTSCTS the driver leaves
    // RTS to changeTtyModem.
    t.c_cflag &= ~(HUPCL | CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
    t.c_cflag |= characterSize(line.dataBits);
    if (line.stopBits == 2) t.c_cflag |= CSTOPB;
    if (line.parity != 'N') t.c_cflag |= PARENB;
    // With CMSPAR the parity bit is fixed: 1 (mark) when PARODD is set, 0 (space) when it is not.
    if (line.parity == 'O' || line.parity == 'M') t.c_cflag |= PARODD;
    if (line.parity == 'M' || line.parity == 'S') t.c_cflag |= CMSPAR;
    // A baud of 0 comes from a divisor of 0, which names no rate: the tty keeps its speed.
    if (line.baud > 0) {
        cfsetispeed(&t, termiosSpeed(line.baud));
        cfsetospeed(&t, termiosSpeed(line.baud));
    }
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

bool changeTtyModem(int fd, const TtyModemChange& change) {
    bool ok = true;
    if (change.set != 0) ok = ioctl(fd, TIOCMBIS, &change.set) == 0 && ok;
    // The call stands before ok, so the clear is tried even when the set failed.
    if (change.clear != 0) ok = ioctl(fd, TIOCMBIC, &change.clear) == 0 && ok;
    return ok;
}

TtyModemRead readTtyModem(int fd, int& bits) {
    if (ioctl(fd, TIOCMGET, &bits) == 0) return TtyModemRead::ok;
    // A pseudo-terminal has no modem lines; a vanished device answers EIO or ENODEV.
    return errno == ENOTTY || errno == EINVAL ? TtyModemRead::noLines : TtyModemRead::failed;
}

long readTty(int fd, std::uint8_t* buffer, std::size_t size, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, timeoutMs);
    // A signal during the wait counts as no data, not as a lost device.
    if (ready < 0) return errno == EINTR ? 0 : -1;
    if (ready == 0) return 0;
    if (p.revents & (POLLERR | POLLNVAL)) return -1;
    // Read before POLLHUP is looked at, so that bytes that came in before a hang-up are still
    // delivered.
    const ssize_t got = ::read(fd, buffer, size);
    if (got > 0) return got;
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
    // A hang-up without data (a pty whose other side is closed, an unplugged adapter).
    if ((p.revents & POLLHUP) || got < 0) return -1;
    return 0;
}

void awaitTtyInput(const std::vector<int>& fds, int wakeFd, int timeoutMs) {
    // Which descriptor ended the wait is not reported; the caller has to look at its devices
    // itself. A negative timeout waits without limit.
    std::vector<pollfd> watched;
    watched.reserve(fds.size() + 1);
    watched.push_back({wakeFd, POLLIN, 0});
    for (int fd : fds) watched.push_back({fd, POLLIN, 0});
    (void)poll(watched.data(), watched.size(), timeoutMs);
}

TtyModemWait awaitTtyModemChange(int fd) {
    constexpr int inputs = TIOCM_CTS | TIOCM_DSR | TIOCM_RNG | TIOCM_CAR;
    // Blocks until one of these inputs changes or a signal arrives. The mask is passed by value,
    // not by pointer as for TIOCMGET.
    if (ioctl(fd, TIOCMIWAIT, inputs) == 0) return TtyModemWait::changed;
    if (errno == EINTR) return TtyModemWait::interrupted;
    // A pseudo-terminal answers ENOTTY or EINVAL; a vanished device EIO.
    return errno == EIO || errno == ENODEV ? TtyModemWait::failed : TtyModemWait::unsupported;
}

void writeTty(int fd, std::uint8_t c) {
    (void)!::write(fd, &c, 1);
}

}  // namespace

TtyLineSettings ttyLineSettings(std::uint8_t lcr, std::uint16_t divisor) {
    TtyLineSettings line;
    // Divisor 0 is kept apart to avoid the division; applyTtyLine understands the 0.
    line.baud = divisor == 0 ? 0 : standardBaud(uartBaseBaud / divisor);
    line.dataBits = 5 + (lcr & uartLcrWordLengthMask);
    line.stopBits = (lcr & uartLcrStop) ? 2 : 1;
    if (lcr & uartLcrParity) {
        const bool even = lcr & uartLcrEvenParity;
        if (lcr & uartLcrStickParity) {
            line.parity = even ? 'S' : 'M';  // stick parity: even bit set sends 0
        } else {
            line.parity = even ? 'E' : 'O';
        }
    }
    return line;
}

TtyModemChange ttyModemChange(bool dtr, bool rts) {
    // Each output goes into one of the two masks: dtr on and rts off puts TIOCM_DTR in set and
    // TIOCM_RTS in clear.
    TtyModemChange change;
    (dtr ? change.set : change.clear) |= TIOCM_DTR;
    (rts ? change.set : change.clear) |= TIOCM_RTS;
    return change;
}

std::uint8_t ttyModemStatus(int bits) {
    // Carries the present levels of the four inputs; the register's change bits stay 0.
    std::uint8_t msr = 0;
    if (bits & TIOCM_CTS) msr |= uartMsrCts;
    if (bits & TIOCM_DSR) msr |= uartMsrDsr;
    if (bits & TIOCM_RNG) msr |= uartMsrRi;
    if (bits & TIOCM_CAR) msr |= uartMsrDcd;
    return msr;
}

std::string ttyOpenProblem(int error) {
    // Tested before the errno values, since this code is the program's own and has no system text.
    if (error == ttyOwnTerminal) return "the terminal the program runs in, not a key port";
    if (error == ENOTTY) return "not a serial line";
    return deviceOpenProblem(error, "dialout");
}

TtyLineOps realTtyLineOps() {
    // The order must match the fields of TtyLineOps, as the table is filled by position.
    return {openTty, closeTty,      applyTtyLine,        changeTtyModem, readTtyModem,
            readTty, awaitTtyInput, awaitTtyModemChange, writeTty,       logLine};
}

void restoreTtyLinesAtCrash() {
    for (const SavedLine& line : savedLines) {
        // Read once, so the check and the restore use the same number even if the slot is freed
        // meanwhile.
        const int fd = line.fd.load();
        if (fd >= 0) restoreLine(line, fd);
    }
}
