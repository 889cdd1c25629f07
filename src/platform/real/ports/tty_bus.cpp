#include "platform/real/ports/tty_bus.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/log.h"
#include "platform/models/uart_model.h"
#include "platform/real/ports/key_port_problem.h"

namespace {

constexpr int idleWaitMs = 20;  // receive thread with no device held
constexpr int readWaitMs = 2;   // between two looks at the held devices
constexpr int vectorCount = 256;

// absent: no device answers (not tried yet, or the last open failed): registers read 0xFF.
// held:   the device is open; the model's registers, the device's lines.
// idle:   the device was given back or was lost; the model's registers, no modem lines.
enum class DeviceState { absent, held, idle };

struct ComDevice {
    std::string path;
    int fd = -1;
    DeviceState state = DeviceState::absent;
    std::string problem;  // why no device answers; empty while one does
};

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
    std::condition_variable deviceOpened;

    ~Bus() { stopReceiver(); }
    void stopReceiver() {
        running = false;
        deviceOpened.notify_all();
        if (receiver.joinable()) receiver.join();
    }
};

Bus bus;
thread_local bool inHandler = false;

std::string comName(int n) {
    return "COM" + std::to_string(n);
}

void startReceiver();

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
    startReceiver();
    bus.deviceOpened.notify_all();
    return true;
}

// Gives the device back (its settings as found) and keeps the registers.
void letGo(int n) {
    ComDevice& d = bus.devices[n];
    if (d.state == DeviceState::held) bus.ops.close(d.fd);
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

void refreshModemInputs(int n) {
    ComDevice& d = bus.devices[n];
    int bits = 0;
    const TtyModemRead got =
        d.state == DeviceState::held ? bus.ops.readModem(d.fd, bits) : TtyModemRead::noLines;
    if (got == TtyModemRead::failed) lose(n);
    uartSetModemInputs(bus.model.com[n], got == TtyModemRead::ok ? ttyModemStatus(bits) : 0);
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

void receiveLoop() {
    while (bus.running) {
        bool held = false;
        {
            std::lock_guard lock(bus.registers);
            for (int n = 1; n <= comPortCount; ++n) held = receiveFrom(n) || held;
        }
        deliverInterrupt();
        std::unique_lock lock(bus.registers);
        if (bus.running)
            bus.deviceOpened.wait_for(lock,
                                      std::chrono::milliseconds(held ? readWaitMs : idleWaitMs));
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
    if (const int n = comPortAt(port, offset)) return readCom(n, offset);
    std::uint8_t value = uartLsrNoDevice;
    picRead(bus.model, port, value);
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
}

InterruptHandler ttyBusVector(int number) {
    std::lock_guard lock(bus.registers);
    return number >= 0 && number < vectorCount ? bus.vectors[number] : nullptr;
}

void ttyBusSetVector(int number, InterruptHandler handler) {
    std::lock_guard lock(bus.registers);
    if (number >= 0 && number < vectorCount) bus.vectors[number] = handler;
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
