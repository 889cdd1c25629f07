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
// Concurrency: the receive thread is the program's one asynchronous path into the program's
// code (each held device's modem-line watch only signals a descriptor). It runs a handler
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
#include "platform/real/ports/tty_line.h"

void ttyBusConfigure(const std::array<std::string, 4>& comDevices);
std::uint8_t ttyBusIn(std::uint16_t port);
void ttyBusOut(std::uint16_t port, std::uint8_t value);
InterruptHandler ttyBusVector(int number);
void ttyBusSetVector(int number, InterruptHandler handler);
void ttyBusSetInterruptsEnabled(bool enabled);
void ttyBusShutdown();  // gives every device back and stops the receive thread
// Whether a change of the held devices' modem lines wakes the program: proven when every held
// device's watch has reported a change the samples saw and missed none, or the device has no
// lines; unproven while a watch waits that has not yet; none where a held device's lines
// cannot be watched or its watch missed a change (given up for the rest of the hold), and
// while nothing is held. Both are logged once.
KeyLineWake ttyBusKeyLineWake();
// Readable after a modem-line change (or a watch's end) until ttyBusTakeKeyLineWake().
int ttyBusKeyLineWakeFd();
void ttyBusTakeKeyLineWake();
// Why COM port n (1..4) has no device, e.g. "/dev/ttyS0: permission denied: is your user in
// group dialout?", a long device name shortened to fit keyPortProblemLength; empty while it
// works or before it was tried.
std::string ttyBusProblem(int comPort);

// Replaces the operations (tests); takes effect at the next ttyBusConfigure.
void ttyBusUseLineOps(TtyLineOps ops);
