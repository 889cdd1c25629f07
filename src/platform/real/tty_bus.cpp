/*
 * Port accesses are matched by address to a COM port, whose stored registers they read or change;
 * line format, modem lines and data bytes go on to the device through a replaceable set of
 * operations. Reading LSR opens the configured device and starts the receive thread. That thread
 * polls the open ports in turn, queues what arrives and calls the vector of the port's IRQ when
 * registers and masks permit. One Bus object holds the state both threads share, under two locks.
 * ttyBusConfigure has to come first, because it supplies the device names and clears masks and
 * vectors.
 */
#include "platform/real/tty_bus.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "keyer/uart_registers.h"

namespace {

constexpr int uartRegisterCount = 8;
constexpr std::size_t receiverFifoSize = 16;  // a 16550's
constexpr int idleWaitMs = 20;                // receive thread with no device open
constexpr int readWaitMs = 5;
constexpr std::uint8_t initialLcr = 0x03;     // 8 data bits, no parity, 1 stop bit
constexpr std::uint16_t initialDivisor = 12;  // 9600 baud
// A set bit masks its line, so no handler runs until the program clears the bit through a mask
// register.
constexpr std::uint8_t allLinesMasked = 0xFF;
constexpr std::uint8_t msrLines = uartMsrCts | uartMsrDsr | uartMsrRi | uartMsrDcd;

// fd is -1 while the device is closed. Closing keeps the registers, so a reopened device gets the
// line format and MCR the port last held.
struct ComPort {
    std::string device;
    int fd = -1;
    std::uint8_t ier = 0, lcr = initialLcr, mcr = 0, scr = 0, fcr = 0;
    std::uint8_t dll = initialDivisor & 0xFF, dlm = initialDivisor >> 8;
    std::uint8_t lastMsr = 0;     // lines at the last MSR read, for the delta bits
    std::uint8_t lineErrors = 0;  // cleared by reading LSR
    // Filled by the receive thread up to receiverFifoSize bytes and emptied from the front by RBR
    // reads.
    std::deque<std::uint8_t> received;
};

struct Bus {
    std::mutex registers;  // the register file, the vectors, the masks, the descriptors
    // Indexed by port number from 1; entry 0 never gets a device.
    std::array<ComPort, comPortCount + 1> com;
    std::array<std::uint8_t, 2> picMask = {allLinesMasked, allLinesMasked};
    std::array<InterruptHandler, 256> vectors{};
    TtyLineOps ops = realTtyLineOps();
    // Held back until ttyBusConfigure, so that an open descriptor is closed by the same operations
    // that opened it.
    TtyLineOps nextOps = realTtyLineOps();

    std::mutex
        interrupts;  // held by the program while interrupts are disabled, and by a handler's run
    bool programDisabled = false;  // touched only by the thread holding `interrupts`

    std::thread receiver;
    std::atomic<bool> running = false;
    std::condition_variable deviceOpened;

    // Destroying a std::thread that is still joinable would end the program.
    ~Bus() { stopReceiver(); }
    // The caller must not hold either lock, because the thread may need both to finish its pass
    // before the join returns.
    void stopReceiver() {
        running = false;
        deviceOpened.notify_all();
        if (receiver.joinable()) receiver.join();
    }
};

Bus bus;
// Set on the receive thread while a handler runs. It stops the handler from taking the interrupt
// lock a second time, which a std::mutex does not allow.
thread_local bool inHandler = false;

// Port number 1..4 and register offset of an I/O address; 0 when no COM port has it.
int comPortOf(std::uint16_t port, std::uint16_t& offset) {
    for (int n = 1; n <= comPortCount; ++n) {
        if (port >= comBase[n] && port < comBase[n] + uartRegisterCount) {
            offset = static_cast<std::uint16_t>(port - comBase[n]);
            return n;
        }
    }
    return 0;
}

// The master's mask is 0 and the slave's 1; -1 means no mask register, and the access is then
// tried as a COM port.
int picIndexOfMask(std::uint16_t port) {
    if (port == picMasterCommand + picMaskOffset) return 0;
    if (port == picSlaveCommand + picMaskOffset) return 1;
    return -1;
}

// The high byte is dlm: dlm 1 and dll 128 give 256 + 128 = 384.
std::uint16_t divisorOf(const ComPort& p) {
    return static_cast<std::uint16_t>(p.dlm << 8 | p.dll);
}

void startReceiver();

// The descriptor of a port, opening the device when it is not open yet.
bool ensureOpen(ComPort& p) {
    if (p.fd >= 0) return true;
    if (p.device.empty()) return false;
    p.fd = bus.ops.open(p.device);
    if (p.fd < 0) return false;
    // Brings the device in line with the stored registers. After ttyBusConfigure these are 8N1 at
    // 9600 baud, with DTR and RTS off.
    bus.ops.applyLine(p.fd, ttyLineSettings(p.lcr, divisorOf(p)));
    bus.ops.changeModem(p.fd, ttyModemChange(p.mcr));
    // The first device opened starts the thread, which then serves every port. If it runs already,
    // the notify below cuts its idle wait short.
    startReceiver();
    bus.deviceOpened.notify_all();
    return true;
}

// Needs the register lock. Queued bytes go too, so input from before the close is not read after a
// reopen.
void closePort(ComPort& p) {
    if (p.fd >= 0) bus.ops.close(p.fd);
    p.fd = -1;
    p.received.clear();
}

std::uint8_t modemLines(ComPort& p) {
    // In loopback the MCR outputs feed the status lines and the device is not asked: DTR and OUT2
    // on read back as DSR and DCD.
    if (p.mcr & uartMcrLoop) {
        std::uint8_t lines = 0;
        if (p.mcr & uartMcrDtr) lines |= uartMsrDsr;
        if (p.mcr & uartMcrRts) lines |= uartMsrCts;
        if (p.mcr & uartMcrOut1) lines |= uartMsrRi;
        if (p.mcr & uartMcrOut2) lines |= uartMsrDcd;
        return lines;
    }
    int bits = 0;
    if (!bus.ops.readModem(p.fd, bits)) return 0;  // a pseudo-terminal has no modem lines
    return ttyModemStatus(bits);
}

// Deltas compare with the previous read, not with each change on the line. If CTS was off and is
// now on, this read gives CTS and DCTS, the next one CTS alone; a pulse between two reads goes
// unseen.
std::uint8_t readModemStatus(ComPort& p) {
    const std::uint8_t lines = modemLines(p);
    const std::uint8_t changed = lines ^ p.lastMsr;
    std::uint8_t deltas = 0;
    if (changed & uartMsrCts) deltas |= uartMsrDcts;
    if (changed & uartMsrDsr) deltas |= uartMsrDdsr;
    if (changed & uartMsrDcd) deltas |= uartMsrDdcd;
    // RI reports only its trailing edge, so a ring that starts sets no delta.
    if ((p.lastMsr & uartMsrRi) && !(lines & uartMsrRi)) deltas |= uartMsrTeri;
    p.lastMsr = lines;
    return lines | deltas;
}

bool dataInterruptPending(const ComPort& p) {
    return (p.ier & uartIerRdi) && !p.received.empty();
}

std::uint8_t readRegister(ComPort& p, std::uint16_t offset) {
    const bool dlab = p.lcr & uartLcrDlab;
    switch (offset) {
        case uartRbr: {
            if (dlab) return p.dll;
            // An empty queue reads as 0, like a received zero byte; the data-ready bit in LSR
            // tells them apart.
            if (p.received.empty()) return 0;
            const std::uint8_t c = p.received.front();
            p.received.pop_front();
            return c;
        }
        case uartIer:
            return dlab ? p.dlm : p.ier;
        case uartIir: {
            // FCR cannot be read back, as its offset reads IIR; the FIFO bits here show whether it
            // was enabled.
            const std::uint8_t fifos = (p.fcr & uartFcrEnableFifo) ? uartIirFifos : 0;
            if ((p.ier & uartIerRlsi) && p.lineErrors) return uartIirRlsi | fifos;
            if (dataInterruptPending(p)) return uartIirRdi | fifos;
            return uartIirNoInt | fifos;
        }
        case uartLcr:
            return p.lcr;
        case uartMcr:
            return p.mcr;
        case uartLsr: {
            // uartLsrIdle is part of every answer because a byte written to THR is passed on at
            // once and none is held here.
            const std::uint8_t lsr =
                uartLsrIdle | p.lineErrors | (p.received.empty() ? 0 : uartLsrDr);
            p.lineErrors = 0;
            return lsr;
        }
        case uartMsr:
            return readModemStatus(p);
        default:
            return p.scr;
    }
}

void writeRegister(ComPort& p, std::uint16_t offset, std::uint8_t value) {
    const bool dlab = p.lcr & uartLcrDlab;
    switch (offset) {
        case uartThr:
            // While DLAB is on, the first two offsets hold the divisor, so a write here sends
            // nothing.
            if (dlab) {
                p.dll = value;
            } else {
                bus.ops.write(p.fd, value);
            }
            break;
        case uartIer:
            if (dlab) {
                p.dlm = value;
            } else {
                // Other bits are dropped and read back as 0.
                p.ier = value & (uartIerRdi | uartIerThri | uartIerRlsi | uartIerMsi);
            }
            break;
        case uartFcr:
            p.fcr = value;
            break;
        case uartLcr:
            p.lcr = value;
            // The divisor and the format are complete once DLAB is off again.
            if (!(value & uartLcrDlab))
                bus.ops.applyLine(p.fd, ttyLineSettings(value, divisorOf(p)));
            break;
        case uartMcr:
            p.mcr = value;
            // In loopback the outputs are cut off from the device, whose real lines keep their
            // last state.
            if (!(value & uartMcrLoop)) bus.ops.changeModem(p.fd, ttyModemChange(value));
            break;
        case uartScr:
            p.scr = value;
            break;
        default:
            break;  // LSR and MSR are read-only
    }
}

// Needs the register lock. A waiting byte is not enough: its IER bit must be on, OUT2 must be on,
// since it gates the UART's interrupt line on a PC, and the controller's mask bit must be clear.
bool interruptWanted(int n) {
    const ComPort& p = bus.com[n];
    const int irq = comIrq[n];
    const bool masked = bus.picMask[irq < irqLinesPerController ? 0 : 1] & irqMaskBit(irq);
    return dataInterruptPending(p) && (p.mcr & uartMcrOut2) && !masked;
}

// Runs the port's handler as the interrupt would, when it may and is due.
void deliverInterrupt(int n) {
    std::lock_guard irqLock(bus.interrupts);  // waits while the program has interrupts off
    InterruptHandler handler = nullptr;
    {
        // Tested only once the interrupt lock is held: while this thread waited for it, the
        // program may have read the byte or masked the line.
        std::lock_guard lock(bus.registers);
        if (!interruptWanted(n)) return;
        handler = bus.vectors[irqVector(comIrq[n])];
    }
    if (handler == nullptr) return;
    inHandler = true;
    // The register lock is already released, because the handler's own port accesses take it.
    handler();
    inHandler = false;
}

// Moves what the device sent into the port's FIFO; a failing device is closed.
bool receiveFrom(int n, int timeoutMs) {
    int fd;
    std::size_t room;
    {
        std::lock_guard lock(bus.registers);
        fd = bus.com[n].fd;
        // With 10 bytes queued there is room for 6, with 16 for none.
        room = receiverFifoSize - std::min(receiverFifoSize, bus.com[n].received.size());
    }
    if (fd < 0) return false;
    // Further input stays with the kernel until the program reads. The sleep takes the place of
    // the wait in read, so the loop does not spin.
    if (room == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return true;
    }
    std::uint8_t buffer[receiverFifoSize];
    // Done without the register lock, or the program's port accesses would stall for the whole
    // timeout.
    const long got = bus.ops.read(fd, buffer, room, timeoutMs);
    std::lock_guard lock(bus.registers);
    ComPort& p = bus.com[n];
    if (p.fd != fd) return true;  // closed meanwhile
    if (got < 0) {
        // The device name stays, so the next LSR read tries to open it again.
        closePort(p);
        return true;
    }
    p.received.insert(p.received.end(), buffer, buffer + got);
    return true;
}

// Each quiet open port costs up to readWaitMs, so with four of them a pass takes about 20 ms, and
// a byte may wait that long.
void receiveLoop() {
    while (bus.running) {
        int openPorts = 0;
        for (int n = 1; n <= comPortCount && bus.running; ++n) {
            if (!receiveFrom(n, readWaitMs)) continue;
            ++openPorts;
            // Tried on every pass, not just after new input, so a handler that leaves bytes in the
            // queue is called again.
            deliverInterrupt(n);
        }
        if (openPorts == 0) {
            std::unique_lock lock(bus.registers);
            // Waiting releases the register lock, so the program can open a device meanwhile. The
            // time limit means a missed notify costs at most idleWaitMs.
            bus.deviceOpened.wait_for(lock, std::chrono::milliseconds(idleWaitMs));
        }
    }
}

void startReceiver() {
    if (bus.running) return;
    // Set before the thread starts, or its loop could see false and end at once.
    bus.running = true;
    bus.receiver = std::thread(receiveLoop);
}

// Picks the nearest rate, the lower one on a tie: 23040 is 3840 from 19200 but 15360 from 38400,
// so it becomes 19200. Anything above 115200 becomes 115200.
int standardBaud(double baud) {
    static constexpr int rates[] = {50,   75,   110,  134,  150,   200,   300,   600,   1200,
                                    1800, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    int best = rates[0];
    for (int rate : rates) {
        if (std::abs(rate - baud) < std::abs(best - baud)) best = rate;
    }
    return best;
}

// Of the rates standardBaud can return, only 115200 reaches the default.
speed_t termiosSpeed(int baud) {
    switch (baud) {
        case 50:
            return B50;
        case 75:
            return B75;
        case 110:
            return B110;
        case 134:
            return B134;
        case 150:
            return B150;
        case 200:
            return B200;
        case 300:
            return B300;
        case 600:
            return B600;
        case 1200:
            return B1200;
        case 1800:
            return B1800;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        default:
            return B115200;
    }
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

int openTty(const std::string& device) {
    // Non-blocking: the open must not wait for a carrier.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    // The termios and modem calls need a terminal, so any other kind of file is refused.
    if (!isatty(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool applyTtyLine(int fd, const TtyLineSettings& line) {
    if (fd < 0) return false;
    termios t{};
    if (tcgetattr(fd, &t) != 0) return false;
    // Raw mode passes bytes without echo, translation or signals. It also sets 8 bits without
    // parity, so the wanted format has to be applied after it.
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    // Without HUPCL, closing does not drop the modem lines; without CRTSCTS, RTS is left to the
    // program's MCR writes.
    t.c_cflag &= ~(HUPCL | CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
    t.c_cflag |= characterSize(line.dataBits);
    if (line.stopBits == 2) t.c_cflag |= CSTOPB;
    if (line.parity != 'N') t.c_cflag |= PARENB;
    if (line.parity == 'O' || line.parity == 'M') t.c_cflag |= PARODD;
    // CMSPAR makes the parity bit constant: with PARODD it is mark, without it space.
    if (line.parity == 'M' || line.parity == 'S') t.c_cflag |= CMSPAR;
    if (line.baud > 0) {
        cfsetispeed(&t, termiosSpeed(line.baud));
        cfsetospeed(&t, termiosSpeed(line.baud));
    }
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

// One ioctl can only set and the other only clear. The second is made even if the first failed,
// and lines in neither mask stay as they are.
bool changeTtyModem(int fd, const TtyModemChange& change) {
    if (fd < 0) return false;
    bool ok = true;
    if (change.set != 0) ok = ioctl(fd, TIOCMBIS, &change.set) == 0 && ok;
    if (change.clear != 0) ok = ioctl(fd, TIOCMBIC, &change.clear) == 0 && ok;
    return ok;
}

bool readTtyModem(int fd, int& bits) {
    return fd >= 0 && ioctl(fd, TIOCMGET, &bits) == 0;
}

long readTty(int fd, std::uint8_t* buffer, std::size_t size, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, timeoutMs);
    // A signal during the wait counts as no input, not as a failed device.
    if (ready < 0) return errno == EINTR ? 0 : -1;
    if (ready == 0) return 0;
    if (p.revents & (POLLERR | POLLNVAL)) return -1;
    // Tried even after a hang-up, because bytes that arrived before it may still be waiting.
    const ssize_t got = ::read(fd, buffer, size);
    if (got > 0) return got;
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
    // A hang-up without data (a pty whose other side is closed, an unplugged adapter).
    if (p.revents & POLLHUP) return -1;
    return 0;
}

void writeTty(int fd, std::uint8_t c) {
    if (fd >= 0) (void)!::write(fd, &c, 1);
}

}  // namespace

// LCR 0x1B with divisor 12 gives 8 data bits from the low two bits, 1 stop bit, parity E and 9600
// baud. Divisor 0 is caught before the division.
TtyLineSettings ttyLineSettings(std::uint8_t lcr, std::uint16_t divisor) {
    TtyLineSettings line;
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

// DTR and RTS each land in exactly one mask: with only DTR on, set holds DTR and clear holds RTS.
TtyModemChange ttyModemChange(std::uint8_t mcr) {
    TtyModemChange change;
    (mcr & uartMcrDtr ? change.set : change.clear) |= TIOCM_DTR;
    (mcr & uartMcrRts ? change.set : change.clear) |= TIOCM_RTS;
    return change;
}

std::uint8_t ttyModemStatus(int bits) {
    std::uint8_t msr = 0;
    if (bits & TIOCM_CTS) msr |= uartMsrCts;
    if (bits & TIOCM_DSR) msr |= uartMsrDsr;
    if (bits & TIOCM_RNG) msr |= uartMsrRi;
    if (bits & TIOCM_CAR) msr |= uartMsrDcd;
    return msr & msrLines;
}

TtyLineOps realTtyLineOps() {
    return {
        openTty, [](int fd) { ::close(fd); }, applyTtyLine, changeTtyModem, readTtyModem, readTty,
        writeTty};
}

void ttyBusUseLineOps(TtyLineOps ops) {
    std::lock_guard lock(bus.registers);
    bus.nextOps = std::move(ops);
}

void ttyBusConfigure(const std::array<std::string, 4>& comDevices) {
    // Runs before the lock is taken, since it joins a thread that may need it, and before ops
    // changes, so the old operations close their own descriptors.
    ttyBusShutdown();
    std::lock_guard lock(bus.registers);
    bus.ops = bus.nextOps;
    for (int n = 1; n <= comPortCount; ++n) bus.com[n] = ComPort{comDevices[n - 1]};
    bus.picMask = {allLinesMasked, allLinesMasked};
    bus.vectors.fill(nullptr);
}

std::uint8_t ttyBusIn(std::uint16_t port) {
    std::lock_guard lock(bus.registers);
    if (const int mask = picIndexOfMask(port); mask >= 0) return bus.picMask[mask];
    std::uint16_t offset = 0;
    const int n = comPortOf(port, offset);
    if (n == 0) return uartLsrNoDevice;
    ComPort& p = bus.com[n];
    // The probe reads LSR first: that is when the device is opened (again, after a failure).
    if (offset == uartLsr && !ensureOpen(p)) return uartLsrNoDevice;
    // Registers other than LSR do not open the device; until LSR has been read they answer as an
    // absent port does.
    if (p.fd < 0) return uartLsrNoDevice;
    return readRegister(p, offset);
}

void ttyBusOut(std::uint16_t port, std::uint8_t value) {
    std::lock_guard lock(bus.registers);
    if (const int mask = picIndexOfMask(port); mask >= 0) {
        bus.picMask[mask] = value;
        return;
    }
    std::uint16_t offset = 0;
    const int n = comPortOf(port, offset);
    if (n == 0) return;  // controller commands: end-of-interrupt and priorities need no work here
    ComPort& p = bus.com[n];
    // A write to a closed port is dropped and not remembered for the next open.
    if (p.fd < 0) return;
    writeRegister(p, offset, value);
}

InterruptHandler ttyBusVector(int number) {
    std::lock_guard lock(bus.registers);
    return number >= 0 && number < static_cast<int>(bus.vectors.size()) ? bus.vectors[number]
                                                                        : nullptr;
}

// The receive thread copies the vector before calling it, so the old handler may still run once
// after this returns, unless the caller has interrupts disabled.
void ttyBusSetVector(int number, InterruptHandler handler) {
    std::lock_guard lock(bus.registers);
    if (number >= 0 && number < static_cast<int>(bus.vectors.size())) bus.vectors[number] = handler;
}

// Calls do not nest: two disables take the lock once and one enable releases it. Disabling waits
// for a running handler to end. The thread that disabled must also enable, as a mutex is unlocked
// by its owner.
void ttyBusSetInterruptsEnabled(bool enabled) {
    if (inHandler) return;
    if (!enabled && !bus.programDisabled) {
        bus.interrupts.lock();
        bus.programDisabled = true;
    } else if (enabled && bus.programDisabled) {
        bus.programDisabled = false;
        bus.interrupts.unlock();
    }
}

void ttyBusShutdown() {
    // A receive thread waiting to run a handler must get the interrupt lock to finish.
    if (!inHandler) ttyBusSetInterruptsEnabled(true);
    // With the thread gone, no read is using the descriptors closed below.
    bus.stopReceiver();
    std::lock_guard lock(bus.registers);
    for (ComPort& p : bus.com) closePort(p);
}
