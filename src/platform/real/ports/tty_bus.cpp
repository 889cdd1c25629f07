#include "platform/real/ports/tty_bus.h"

#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/models/uart_model.h"
#include "platform/real/ports/key_port_problem.h"
#include "platform/real/ports/modem_watch.h"

namespace {

constexpr int vectorCount = 256;
// A handler that leaves its interrupt due is run again after this, not in a busy loop.
constexpr int redeliverMs = 2;
constexpr int watchedInputs = TIOCM_CTS | TIOCM_DSR | TIOCM_RNG | TIOCM_CAR;
// A change of the lines that the samples see must be reported by the line's watch within
// this, or the watch is not trusted to wake the program (a driver that accepts the wait but
// never ends it, or ends it late).
constexpr auto reportLimit = std::chrono::milliseconds(100);

using Clock = std::chrono::steady_clock;

// absent: no device answers (not tried yet, or the last open failed): registers read 0xFF.
// held:   the device is open; the model's registers, the device's lines.
// idle:   the device was given back or was lost; the model's registers, no modem lines.
enum class DeviceState { absent, held, idle };

// Whether the held device's modem lines can wake the program: proven once the watch
// reported a change the samples saw, failed when it missed one.
struct LineWake {
    std::unique_ptr<ModemWatch> watch;
    TtyModemRead lines = TtyModemRead::failed;  // the last read; failed: none yet
    int lastInputs = -1;
    std::uint64_t changesAtLastRead = 0;
    bool proven = false;
    bool failed = false;
    bool unreported = false;  // a change was seen that the watch has not reported yet
    Clock::time_point unreportedSince;
    std::uint64_t changesBeforeUnreported = 0;
    bool endLogged = false;
};

struct ComDevice {
    std::string path;
    int fd = -1;
    DeviceState state = DeviceState::absent;
    std::string problem;  // why no device answers; empty while one does
    LineWake wake;
    bool waitingForRoom = false;  // the receiver is full: its input is not watched
};

int makeEventFd() {
    return eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

void signalEventFd(int fd) {
    const std::uint64_t one = 1;
    (void)!::write(fd, &one, sizeof one);
}

void drainEventFd(int fd) {
    std::uint64_t count = 0;
    (void)!::read(fd, &count, sizeof count);
}

struct Bus {
    std::mutex registers;  // the model, the vectors, the devices
    PcPortModel model;
    std::array<ComDevice, comPortCount + 1> devices;
    std::array<InterruptHandler, vectorCount> vectors{};
    TtyLineOps ops = realTtyLineOps();
    TtyLineOps nextOps = realTtyLineOps();

    std::mutex
        interrupts;  // held by the program while interrupts are disabled, and by a handler's run
    bool programDisabled = false;  // touched only by the thread holding `interrupts`

    std::thread receiver;
    std::atomic<bool> running = false;
    const int receiverWake = makeEventFd();  // the receive thread's wait ends
    bool receiverWoken = false;              // since it last went to wait (register lock)
    const int lineWake = makeEventFd();      // a held device's modem lines changed

    ~Bus() { stopReceiver(); }
    void stopReceiver() {
        running = false;
        signalEventFd(receiverWake);
        if (receiver.joinable()) receiver.join();
    }
};

Bus bus;
thread_local bool inHandler = false;

std::string comName(int n) {
    return "COM" + std::to_string(n);
}

void startReceiver();

void wakeReceiver() {
    if (bus.receiverWoken) return;
    bus.receiverWoken = true;
    signalEventFd(bus.receiverWake);
}

// Everything below runs with the register lock held.

std::string deviceName(int n) {
    return bus.devices[n].path.empty() ? comName(n) : bus.devices[n].path;
}

void noteProblem(int n, const std::string& reason) {
    ComDevice& d = bus.devices[n];
    d.problem = reason;
    bus.ops.log(deviceProblemLogLine(comName(n), deviceName(n), reason));
}

// Opens the device for a probe; false when none answers.
bool holdDevice(int n) {
    ComDevice& d = bus.devices[n];
    if (d.state == DeviceState::held) return true;
    if (d.path.empty()) {
        d.state = DeviceState::absent;
        noteProblem(n, noDeviceSetProblem(comName(n)));
        return false;
    }
    const TtyOpenResult opened = bus.ops.open(d.path);
    if (opened.fd < 0) {
        d.state = DeviceState::absent;
        noteProblem(n, ttyOpenProblem(opened.error));
        return false;
    }
    d.fd = opened.fd;
    d.state = DeviceState::held;
    d.problem.clear();
    d.wake = LineWake{};
    d.wake.watch = std::make_unique<ModemWatch>();
    startModemWatch(*d.wake.watch, d.fd, bus.ops.awaitModemChange,
                    [] { signalEventFd(bus.lineWake); });
    startReceiver();
    wakeReceiver();
    return true;
}

void stopLineWake(ComDevice& d) {
    if (d.wake.watch) stopModemWatch(*d.wake.watch);
}

// Gives the device back (its settings as found) and keeps the registers.
void letGo(int n) {
    ComDevice& d = bus.devices[n];
    stopLineWake(d);  // before the close: its wait must not outlive the descriptor
    d.wake = LineWake{};
    if (d.state == DeviceState::held) {
        bus.ops.close(d.fd);
        wakeReceiver();
    }
    d.fd = -1;
    if (d.state != DeviceState::absent) d.state = DeviceState::idle;
    uartSetModemInputs(bus.model.com[n], 0);
}

// A held device hung up or vanished (its reads or its modem lines fail): the key reads up,
// the run goes on.
void lose(int n) {
    if (bus.devices[n].state != DeviceState::held) return;
    letGo(n);
    noteProblem(n,
                "the device hung up or went away; the key reads up until the port is "
                "opened again");
}

bool lineMasked(const PcPortModel& model, int irq) {
    return model.pic[irqController(irq)].mask & irqMaskBit(irq);
}

void logLineWakeEnd(int n, const std::string& reason) {
    bus.ops.log(deviceProblemLogLine(comName(n), deviceName(n), reason + "; the key is sampled"));
}

// The watch ended by itself where the lines exist but cannot be watched (a pseudo-terminal has
// none to watch and says nothing).
void noteWatchEnd(int n) {
    LineWake& w = bus.devices[n].wake;
    if (w.endLogged || !w.watch || !w.watch->ended || w.lines != TtyModemRead::ok) return;
    w.endLogged = true;
    if (w.watch->endedBy == TtyModemWait::unsupported)
        logLineWakeEnd(n, "the driver cannot wait for the modem lines");
}

// Holds the samples' view of the lines against the watch's reports.
void checkLineWake(int n, int inputs) {
    LineWake& w = bus.devices[n].wake;
    const std::uint64_t changes = w.watch->changes.load();
    const Clock::time_point now = Clock::now();
    if (w.lastInputs >= 0 && inputs != w.lastInputs && !w.unreported) {
        w.unreported = true;
        w.unreportedSince = now;
        w.changesBeforeUnreported = w.changesAtLastRead;
    }
    if (w.unreported && changes > w.changesBeforeUnreported) {
        w.unreported = false;
        w.proven = !w.failed;
    } else if (w.unreported && now - w.unreportedSince > reportLimit && !w.failed) {
        w.failed = true;
        w.proven = false;
        stopModemWatch(*w.watch);
        logLineWakeEnd(n, "a change of the modem lines came without a wake-up");
    }
    w.lastInputs = inputs;
    w.changesAtLastRead = changes;
}

void refreshModemInputs(int n) {
    ComDevice& d = bus.devices[n];
    int bits = 0;
    const TtyModemRead got =
        d.state == DeviceState::held ? bus.ops.readModem(d.fd, bits) : TtyModemRead::noLines;
    if (got == TtyModemRead::failed) {
        lose(n);
    } else if (d.wake.watch) {
        d.wake.lines = got;
        noteWatchEnd(n);
        if (got == TtyModemRead::ok && !d.wake.watch->ended) checkLineWake(n, bits & watchedInputs);
    }
    uartSetModemInputs(bus.model.com[n], got == TtyModemRead::ok ? ttyModemStatus(bits) : 0);
}

// A device without modem lines never changes them; one with lines wakes while its watch runs,
// surely once proven.
KeyLineWake deviceLineWake(const ComDevice& d) {
    const LineWake& w = d.wake;
    if (w.lines == TtyModemRead::noLines) return KeyLineWake::proven;
    if (w.lines != TtyModemRead::ok || !w.watch || w.watch->ended) return KeyLineWake::none;
    return w.proven ? KeyLineWake::proven : KeyLineWake::unproven;
}

std::uint8_t readCom(int n, std::uint16_t offset) {
    ComDevice& d = bus.devices[n];
    // The probe reads LSR first: that is when the device is opened (again, after a loss).
    if (offset == uartLsr && d.state != DeviceState::held && !holdDevice(n)) return uartLsrNoDevice;
    if (d.state == DeviceState::absent) return uartLsrNoDevice;
    if (offset == uartMsr) refreshModemInputs(n);
    return uartRead(bus.model.com[n], offset);
}

void writeCom(int n, std::uint16_t offset, std::uint8_t value) {
    ComDevice& d = bus.devices[n];
    if (d.state == DeviceState::absent) return;
    UartModel& u = bus.model.com[n];
    const UartWriteEffect effect = uartWrite(u, offset, value);
    if (d.state == DeviceState::held) {
        if (effect.transmit) bus.ops.write(d.fd, effect.byte);
        if (effect.lineChanged) bus.ops.applyLine(d.fd, ttyLineSettings(u.lcr, uartDivisor(u)));
        if (effect.modemChanged)
            bus.ops.changeModem(d.fd, ttyModemChange(uartDtrOut(u), uartRtsOut(u)));
    }
    // The driver's close ends with OUT2 off and the line masked: the port is given up.
    if (effect.modemChanged && !(u.mcr & uartMcrOut2) && lineMasked(bus.model, comIrq[n])) letGo(n);
}

// An interrupt is due that has a handler to run.
bool interruptDeliverable() {
    const int irq = pendingIrq(bus.model);
    return irq >= 0 && bus.vectors[irqVector(irq)] != nullptr;
}

// What the program just did may give the receive thread work: an interrupt to deliver, or
// room in a receiver that was full.
void wakeReceiverForWork() {
    bool work = interruptDeliverable();
    for (int n = 1; n <= comPortCount && !work; ++n) {
        const ComDevice& d = bus.devices[n];
        work = d.waitingForRoom && uartReceiverRoom(bus.model.com[n]) > 0;
    }
    if (work) wakeReceiver();
}

// Runs the handler of the interrupt that is due, as the CPU would, when interrupts are on.
void deliverInterrupt() {
    std::lock_guard irqLock(bus.interrupts);  // waits while the program has interrupts off
    InterruptHandler handler = nullptr;
    {
        std::lock_guard lock(bus.registers);
        const int irq = pendingIrq(bus.model);
        if (irq < 0) return;
        handler = bus.vectors[irqVector(irq)];
        if (handler == nullptr) return;
        acknowledgeIrq(bus.model, irq);
    }
    inHandler = true;
    handler();
    inHandler = false;
}

// Moves what the device sent into the port's receiver; false when no device is held. It
// reads without waiting and with the register lock held, so that the program can never close
// a descriptor under a read (its number might already name another file).
bool receiveFrom(int n) {
    ComDevice& d = bus.devices[n];
    if (d.state != DeviceState::held) return false;
    const std::size_t room = uartReceiverRoom(bus.model.com[n]);
    if (room == 0) return true;
    std::uint8_t buffer[uartFifoSize];
    const long got = bus.ops.read(d.fd, buffer, std::min(room, sizeof buffer), 0);
    if (got < 0) {
        lose(n);
        return true;
    }
    for (long i = 0; i < got; ++i) uartReceive(bus.model.com[n], buffer[i]);
    return true;
}

// The held devices whose input the receive thread waits for: those with room to take it.
std::vector<int> watchedDescriptors() {
    std::vector<int> fds;
    for (int n = 1; n <= comPortCount; ++n) {
        ComDevice& d = bus.devices[n];
        d.waitingForRoom = d.state == DeviceState::held && uartReceiverRoom(bus.model.com[n]) == 0;
        if (d.state == DeviceState::held && !d.waitingForRoom) fds.push_back(d.fd);
    }
    return fds;
}

// Sleeps until a device has input, the program gives it work or a device comes or goes. A
// descriptor the program closes meanwhile only ends the wait (the program wakes it); reads
// happen under the register lock alone.
void receiveLoop() {
    while (bus.running) {
        {
            std::lock_guard lock(bus.registers);
            for (int n = 1; n <= comPortCount; ++n) receiveFrom(n);
        }
        deliverInterrupt();
        std::vector<int> fds;
        int waitMs = -1;
        {
            std::lock_guard lock(bus.registers);
            if (!bus.running) break;
            fds = watchedDescriptors();
            if (interruptDeliverable()) waitMs = redeliverMs;
            bus.receiverWoken = false;
        }
        bus.ops.awaitInput(fds, bus.receiverWake, waitMs);
        drainEventFd(bus.receiverWake);
    }
}

void startReceiver() {
    if (bus.running) return;
    bus.running = true;
    bus.receiver = std::thread(receiveLoop);
}

}  // namespace

void ttyBusUseLineOps(TtyLineOps ops) {
    std::lock_guard lock(bus.registers);
    bus.nextOps = std::move(ops);
}

void ttyBusConfigure(const std::array<std::string, 4>& comDevices) {
    ttyBusShutdown();
    std::lock_guard lock(bus.registers);
    bus.ops = bus.nextOps;
    bus.model = PcPortModel{};
    for (int n = 1; n <= comPortCount; ++n) bus.devices[n] = ComDevice{comDevices[n - 1]};
    bus.vectors.fill(nullptr);
}

std::uint8_t ttyBusIn(std::uint16_t port) {
    std::lock_guard lock(bus.registers);
    std::uint16_t offset = 0;
    std::uint8_t value = uartLsrNoDevice;
    if (const int n = comPortAt(port, offset)) {
        value = readCom(n, offset);
    } else {
        picRead(bus.model, port, value);
    }
    wakeReceiverForWork();
    return value;
}

void ttyBusOut(std::uint16_t port, std::uint8_t value) {
    std::lock_guard lock(bus.registers);
    std::uint16_t offset = 0;
    if (const int n = comPortAt(port, offset)) {
        writeCom(n, offset, value);
    } else {
        picWrite(bus.model, port, value);
    }
    wakeReceiverForWork();
}

InterruptHandler ttyBusVector(int number) {
    std::lock_guard lock(bus.registers);
    return number >= 0 && number < vectorCount ? bus.vectors[number] : nullptr;
}

void ttyBusSetVector(int number, InterruptHandler handler) {
    std::lock_guard lock(bus.registers);
    if (number >= 0 && number < vectorCount) bus.vectors[number] = handler;
    wakeReceiverForWork();
}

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

KeyLineWake ttyBusKeyLineWake() {
    std::lock_guard lock(bus.registers);
    bool held = false;
    KeyLineWake weakest = KeyLineWake::proven;
    for (int n = 1; n <= comPortCount; ++n) {
        const ComDevice& d = bus.devices[n];
        if (d.state != DeviceState::held) continue;
        held = true;
        weakest = std::min(weakest, deviceLineWake(d));
    }
    return held ? weakest : KeyLineWake::none;
}

int ttyBusKeyLineWakeFd() {
    return bus.lineWake;
}

void ttyBusTakeKeyLineWake() {
    drainEventFd(bus.lineWake);
}

void ttyBusShutdown() {
    // A receive thread waiting to run a handler must get the interrupt lock to finish.
    if (!inHandler) ttyBusSetInterruptsEnabled(true);
    bus.stopReceiver();
    std::lock_guard lock(bus.registers);
    for (int n = 1; n <= comPortCount; ++n) letGo(n);
}

std::string ttyBusProblem(int comPort) {
    std::lock_guard lock(bus.registers);
    if (comPort < 1 || comPort > comPortCount || bus.devices[comPort].problem.empty()) return {};
    return shortDeviceProblem(deviceName(comPort), bus.devices[comPort].problem);
}
