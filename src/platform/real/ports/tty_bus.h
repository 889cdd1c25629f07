// The UART and interrupt-controller bus of COM1..COM4 on Linux ttys. The registers are the
// PC port model's (platform/uart_model.h); this bus only maps what the chips ask of the world
// to a tty: LCR and the divisor become termios settings, DTR and RTS modem-line calls, MSR
// reads take the tty's modem lines, and a receive thread feeds the receiver and runs the
// installed interrupt handler.
//
// A device is opened when the driver probes its port (reads LSR) and held until the driver
// gives up the port's interrupt (OUT2 off while the controller masks its line, the close's
// last step); then, at shutdown and on a crash its termios, modem lines and serial flags are
// put back as they were found. A device that cannot be opened reads 0xFF everywhere (no
// UART); one that hangs up or vanishes while held is let go and reads as a UART with no
// modem lines (the key up) until the next probe tries it again. Both are logged, and
// ttyBusProblem() says why.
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
#include <string_view>

#include "platform/machine.h"

void ttyBusConfigure(const std::array<std::string, 4>& comDevices);
std::uint8_t ttyBusIn(std::uint16_t port);
void ttyBusOut(std::uint16_t port, std::uint8_t value);
InterruptHandler ttyBusVector(int number);
void ttyBusSetVector(int number, InterruptHandler handler);
void ttyBusSetInterruptsEnabled(bool enabled);
void ttyBusShutdown();  // gives every device back and stops the receive thread
// Why COM port n (1..4) has no device, e.g. "/dev/ttyS0: permission denied: is your user in
// group dialout?", a long device name shortened to fit keyPortProblemLength; empty while it
// works or before it was tried.
std::string ttyBusProblem(int comPort);
// Puts every held line's settings back with async-signal-safe calls only (a crash handler).
void ttyBusRestoreLinesAtCrash();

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
TtyModemChange ttyModemChange(bool dtr, bool rts);  // the UART's outputs at the connector
std::uint8_t ttyModemStatus(int tiocmBits);         // CTS, DSR, RI, DCD as MSR bits

// An open: a descriptor, or -1 and why (an errno value, or ttyOwnTerminal).
struct TtyOpenResult {
    int fd = -1;
    int error = 0;
};
constexpr int ttyOwnTerminal = -1;  // the device is the terminal the program runs in
// The short reason shown and logged for a failed open.
std::string ttyOpenProblem(int error);

enum class TtyModemRead { ok, noLines, failed };  // noLines: a pseudo-terminal

// What the bus does to a tty; the real operations use open(2), termios and the TIOCM ioctls.
struct TtyLineOps {
    // Opens and saves the line's settings; close puts them back, then closes.
    std::function<TtyOpenResult(const std::string& device)> open;
    std::function<void(int fd)> close;
    std::function<bool(int fd, const TtyLineSettings&)> applyLine;
    std::function<bool(int fd, const TtyModemChange&)> changeModem;
    std::function<TtyModemRead(int fd, int& tiocmBits)> readModem;
    // Waits up to timeoutMs (the bus passes 0) for input: bytes read, 0 for none, -1 when the
    // device failed.
    std::function<long(int fd, std::uint8_t* buffer, std::size_t size, int timeoutMs)> read;
    std::function<void(int fd, std::uint8_t c)> write;
    std::function<void(std::string_view line)> log;  // one line for the log file
};
TtyLineOps realTtyLineOps();
// Replaces the operations (tests); takes effect at the next ttyBusConfigure.
void ttyBusUseLineOps(TtyLineOps ops);
