// The PC's serial port hardware as pure code: four 8250/16550 UARTs (COM1..COM4) and the two
// 8259 interrupt controllers, register by register. Both port buses use it: the Linux tty bus
// maps what it asks of the outside world to termios and ioctl calls, the test machine records
// it. Neither adds register behaviour of its own.
//
// Simplifications, all invisible to a driver that polls LSR in its handler: a byte is sent
// the moment it is written (THR and the transmitter are empty again at once), the receive
// interrupt is due as soon as a byte waits (the character timeout taken as immediate), and
// the controllers treat an interrupt request as a level.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/models/pc_serial_registers.h"

constexpr std::size_t uartFifoSize = 16;  // a 16550's receiver FIFO; 1 with FIFOs off

struct UartModel {
    // Registers; the line starts at 9600 baud, 8 data bits, no parity, 1 stop bit.
    std::uint8_t ier = 0, lcr = 0x03, mcr = 0, scr = 0, fcr = 0;
    std::uint8_t dll = 12, dlm = 0;
    std::uint8_t modemInputs = 0;       // CTS, DSR, RI, DCD at the connector (MSR bits 4-7)
    std::uint8_t modemDeltas = 0;       // MSR bits 0-3, latched until MSR is read
    std::uint8_t lineErrors = 0;        // LSR bits 1-4, latched until LSR is read
    bool thrEmptyPending = false;       // the THRE interrupt, until IIR reports it
    std::deque<std::uint8_t> receiver;  // the receiver FIFO
};

// What a register write asks of the world outside the chip.
struct UartWriteEffect {
    bool transmit = false;  // `byte` leaves on the TX line
    std::uint8_t byte = 0;
    bool lineChanged = false;   // LCR written with DLAB off: format and divisor are complete
    bool modemChanged = false;  // MCR written: the DTR and RTS outputs may have changed
};

std::uint8_t uartRead(UartModel& u, std::uint16_t offset);
UartWriteEffect uartWrite(UartModel& u, std::uint16_t offset, std::uint8_t value);

// A byte arrives on RX; a full FIFO loses it and flags an overrun. False when lost.
bool uartReceive(UartModel& u, std::uint8_t byte);
std::size_t uartReceiverRoom(const UartModel& u);
// The lines at the connector changed (MSR bits 4-7); the delta bits follow.
void uartSetModemInputs(UartModel& u, std::uint8_t lines);
// A parity or framing error or a break on RX (LSR bits 2-4).
void uartLineError(UartModel& u, std::uint8_t lsrErrors);

std::uint16_t uartDivisor(const UartModel& u);
// The outputs at the connector: in loopback they are held inactive.
bool uartDtrOut(const UartModel& u);
bool uartRtsOut(const UartModel& u);
// The IRQ line towards the 8259: an interrupt pending and gated by OUT2 (not in loopback).
bool uartInterruptLine(const UartModel& u);

struct PicModel {
    std::uint8_t mask = 0xFF;    // OCW1: a set bit masks the line
    std::uint8_t inService = 0;  // lines whose handler has not sent its end-of-interrupt
    int lowestPriority = 7;      // the line with the lowest priority (set-priority command)
};

// The whole port bus: COM1..COM4 (index 1..4) and the master and slave controllers.
struct PcPortModel {
    std::array<UartModel, comPortCount + 1> com;
    std::array<PicModel, 2> pic;
};

// COM port 1..4 and register offset of an I/O address; 0 when no COM port has it.
int comPortAt(std::uint16_t port, std::uint16_t& offset);
// The 8259 registers: reads of the mask registers, writes of OCW1 and OCW2. False for any
// other address.
bool picRead(const PcPortModel& bus, std::uint16_t port, std::uint8_t& value);
bool picWrite(PcPortModel& bus, std::uint16_t port, std::uint8_t value);

// The IRQ the CPU would take now (the highest-priority requested line that is neither masked
// nor held back by one in service), or -1.
int pendingIrq(const PcPortModel& bus);
// The CPU takes the interrupt: the line (and the cascade line for the slave) is in service
// until the handler's end-of-interrupt.
void acknowledgeIrq(PcPortModel& bus, int irq);
