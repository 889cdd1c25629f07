// The UART and interrupt-controller bus of COM1..COM4, emulated on Linux ttys: register writes
// become termios settings and modem-line calls, MSR reads come from the tty's modem lines, and
// a receive thread runs the installed interrupt handler.
//
// Concurrency: the receive thread is the program's one asynchronous path. It runs a handler
// only while holding the interrupt lock, which the program holds between disableInterrupts()
// and enableInterrupts(); the register file has a lock of its own, always taken after the
// interrupt lock, never before. Inside a handler disable/enable do nothing (an interrupt
// handler runs with interrupts off anyway).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/machine.h"

void ttyBusConfigure(const std::array<std::string, 4>& comDevices);
std::uint8_t ttyBusIn(std::uint16_t port);
void ttyBusOut(std::uint16_t port, std::uint8_t value);
InterruptHandler ttyBusVector(int number);
void ttyBusSetVector(int number, InterruptHandler handler);
void ttyBusSetInterruptsEnabled(bool enabled);
void ttyBusShutdown();  // closes every device and stops the receive thread

// --- the seam between the register file and a tty ---------------------------------------

// Line settings from LCR and the divisor latch. baud 0: the divisor is 0, leave the speed.
struct TtyLineSettings {
    int baud = 0;
    int dataBits = 8;
    char parity = 'N';  // N none, O odd, E even, M mark, S space
    int stopBits = 1;
    bool operator==(const TtyLineSettings&) const = default;
};
TtyLineSettings ttyLineSettings(std::uint8_t lcr, std::uint16_t divisor);

// Modem lines in the kernel's TIOCM bits.
struct TtyModemChange {
    int set = 0;    // TIOCMBIS
    int clear = 0;  // TIOCMBIC
    bool operator==(const TtyModemChange&) const = default;
};
TtyModemChange ttyModemChange(std::uint8_t mcr);  // DTR and RTS as MCR holds them
std::uint8_t ttyModemStatus(int tiocmBits);       // CTS, DSR, RI, DCD as MSR bits

// What the bus does to a tty; the real operations use open(2), termios and the TIOCM ioctls.
struct TtyLineOps {
    std::function<int(const std::string& device)> open;  // a descriptor, or -1
    std::function<void(int fd)> close;
    std::function<bool(int fd, const TtyLineSettings&)> applyLine;
    std::function<bool(int fd, const TtyModemChange&)> changeModem;
    std::function<bool(int fd, int& tiocmBits)> readModem;
    // Waits up to timeoutMs for input: bytes read, 0 for none, -1 when the device failed.
    std::function<long(int fd, std::uint8_t* buffer, std::size_t size, int timeoutMs)> read;
    std::function<void(int fd, std::uint8_t c)> write;
};
TtyLineOps realTtyLineOps();
// Replaces the operations (tests); takes effect at the next ttyBusConfigure.
void ttyBusUseLineOps(TtyLineOps ops);
