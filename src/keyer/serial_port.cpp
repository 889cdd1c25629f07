/*
 * Drives a PC serial port directly through its UART and the interrupt controller, or sends through
 * a resident driver found by its signature. For a COM port, serialOpen saves the registers, vector
 * and mask, installs a receive handler and programs the line; serialClose puts the saved state
 * back. In between, the handlers fill the ring buffer in serialPort and note errors and flow
 * control in serialFlags, which serialSendChar consults before it writes. readReg and writeReg
 * address activePort, so that must be set before they are used.
 */
#include "keyer/serial_port.h"

#include <algorithm>
#include <cmath>

#include "platform/keyboard.h"
#include "platform/models/pc_serial_registers.h"
#include "platform/nearest.h"
#include "platform/ports.h"

SerialPort serialPort;
SerialFlags serialFlags;

namespace {

constexpr int drainReadLimit = 160;
constexpr int drainInterruptLimit = 10;
// A transmitter that never reports empty must not hang the program (or a handler).
constexpr int transmitWaitLimit = 100000;
constexpr int firstDriverVector = 64;
constexpr int lastDriverVector = 255;
constexpr int driverSignatureOffset = 3;
constexpr char driverSignature[] = "QK4V";
constexpr std::uint16_t driverSendFunction = 3;  // AH
constexpr std::uint8_t twoStopBitsCode = uartLcrStop;
constexpr std::uint8_t oddParityBits = uartLcrParity;
constexpr std::uint8_t evenParityBits = uartLcrParity | uartLcrEvenParity;
constexpr std::uint8_t openIer = uartIerRdi;
constexpr std::uint8_t openMcr = uartMcrDtr | uartMcrRts | uartMcrOut2;

bool isComPort(int port) {
    return port >= 1 && port <= comPortCount;
}

std::uint16_t reg(int port, std::uint16_t offset) {
    return static_cast<std::uint16_t>(comBase[port] + offset);
}
std::uint8_t readReg(std::uint16_t offset) {
    return portIn(reg(serialPort.activePort, offset));
}
void writeReg(std::uint16_t offset, std::uint8_t value) {
    portOut(reg(serialPort.activePort, offset), value);
}

int activeIrq() {
    return comIrq[serialPort.activePort];
}
std::uint16_t controllerCommandPort() {
    return serialPort.controller == 1 ? picMasterCommand : picSlaveCommand;
}
std::uint16_t controllerMaskPort() {
    return static_cast<std::uint16_t>(controllerCommandPort() + picMaskOffset);
}

void sendEndOfInterrupt() {
    const int irq = activeIrq();
    if (irq < irqLinesPerController) {
        portOut(picMasterCommand, static_cast<std::uint8_t>(picSpecificEoi + irq));
    } else {
        portOut(picSlaveCommand, static_cast<std::uint8_t>(picSpecificEoi + (irq & 7)));
        portOut(picMasterCommand, picSpecificEoi + picCascadeIrq);
    }
}

char firstLetter(const char* s) {
    return s && *s ? static_cast<char>(upperCase(static_cast<unsigned char>(*s))) : ' ';
}

// The quotient is capped before it is rounded to an int, and the result is never 0. With a base of
// 115200, 9600 baud gives 12; a baud of zero or less gives the largest divisor, the slowest speed.
std::uint16_t divisorFor(double baud) {
    const double divisor = baud > 0 ? uartBaseBaud / baud : 0xFFFF;
    return static_cast<std::uint16_t>(std::clamp(nearest(std::min(divisor, 65535.0)), 1, 0xFFFF));
}

// The parts occupy separate bits, so adding them is the same as joining them. 8 data bits give a
// word length code of 3; a parity letter other than U or G means no parity.
std::uint8_t lineValue() {
    const int wordLength = (serialPort.dataBits - 5) & uartLcrWordLengthMask;
    const std::uint8_t stop = serialPort.stopBits == 2 ? twoStopBitsCode : 0;
    std::uint8_t parity = 0;
    if (serialPort.parity == 'U') parity = oddParityBits;
    if (serialPort.parity == 'G') parity = evenParityBits;
    return static_cast<std::uint8_t>(wordLength + stop + parity);
}

// Leaves DLAB set: the caller must write LCR next, or the data and interrupt-enable registers stay
// hidden behind the divisor.
void setDivisor(std::uint8_t low, std::uint8_t high) {
    writeReg(uartLcr, readReg(uartLcr) | uartLcrDlab);
    writeReg(uartDll, low);
    writeReg(uartDlm, high);
}

// Reads LSR for a handler and keeps what it saw.
std::uint8_t readLineStatus() {
    // Reading LSR clears its error bits in the UART, so they are gathered in the flags before they
    // are lost.
    const std::uint8_t lsr = readReg(uartLsr);
    serialFlags.lineStatusSeen |= lsr;
    return lsr;
}

// An absent device's reading is ruled out, as it would look like data without end and hold the
// handler in its loop.
bool byteWaiting(std::uint8_t lsr) {
    return (lsr & uartLsrDr) && lsr != uartLsrNoDevice;
}

// The ring uses slots 1 to serialBufferSize: head is the next to write, tail the oldest. When it
// is full the new byte replaces the oldest, tail moves on and count stays at the size. The
// overflow flag describes the latest byte only, as the next one that fits clears it.
void storeByte(std::uint8_t c) {
    SerialPort& p = serialPort;
    p.rxBuffer[p.head] = c;
    p.head = p.head >= serialBufferSize ? 1 : p.head + 1;
    ++p.count;
    if (p.count > serialBufferSize) {
        p.tail = p.tail >= serialBufferSize ? 1 : p.tail + 1;
        p.count = serialBufferSize;
        serialFlags.overflow = true;
    } else {
        serialFlags.overflow = false;
    }
}

// The flow-control handler's work for one received byte.
void receiveWithFlowControl(std::uint8_t c) {
    SerialPort& p = serialPort;
    if (p.xonXoffMode && (c == xoffChar || c == xonChar)) {
        serialFlags.txAllowed = c == xonChar;
        if (!p.passFlowChars) return;
    }
    storeByte(c);
    // From the stop level upwards this is repeated for each byte stored, not just once when the
    // level is reached.
    if (p.count < serialStopLevel) return;
    if (p.rtsCtsMode) serialClearRts();
    if (p.xonXoffMode) serialSendChar(xoffChar);
    serialFlags.rxAllowed = false;
}

template <typename PerByte>
void serviceReceiveInterrupt(PerByte perByte) {
    disableInterrupts();
    // One interrupt may stand for several bytes, so the loop reads until none is waiting.
    // Interrupts come back on only after the controller has been told, so the handler is not
    // entered again halfway.
    for (std::uint8_t lsr = readLineStatus(); byteWaiting(lsr); lsr = readLineStatus()) {
        perByte(readReg(uartRbr));
    }
    sendEndOfInterrupt();
    enableInterrupts();
}

}  // namespace

// For a closed port only: it wipes the saved registers, vector and mask that serialClose needs,
// and portOpen with them.
void resetSerialPort() {
    serialPort = SerialPort{};
    resetSerialFlags();
}

void resetSerialFlags() {
    serialFlags.overflow = false;
    serialFlags.lineStatusSeen = 0;
    serialFlags.txAllowed = true;
    serialFlags.rxAllowed = true;
}

// Uses its argument, as serialOpen calls it before activePort is set. A transmitter still sending
// fails the idle test. With the FIFO off, the upper bits of a UART's identification register read
// zero, so a larger value means that no such chip answers. The FIFO setting is written again
// afterwards.
bool serialProbe(int port) {
    if (port == residentDriverPort) return serialFindDriver();
    if (!isComPort(port)) return false;
    const std::uint8_t lsr = portIn(reg(port, uartLsr));
    if ((lsr & uartLsrIdle) != uartLsrIdle || lsr == uartLsrNoDevice) return false;
    portOut(reg(port, uartFcr), 0);
    const std::uint8_t iir = portIn(reg(port, uartIir));
    portOut(reg(port, uartFcr), uartFcrSetting);
    return iir <= uartIirHighestId;
}

void serialOpen(int port, double baud, int dataBits, const char* parity, int stopBits,
                const char* handshake) {
    SerialPort& p = serialPort;
    // Gives up without a message; callers have to look at portOpen.
    if (p.portOpen || !serialProbe(port)) return;

    p.activePort = port;
    p.baud = baud;
    p.dataBits = dataBits;
    p.parity = firstLetter(parity);
    p.stopBits = stopBits;
    p.handshake = firstLetter(handshake);

    p.head = 1;
    p.tail = 1;
    p.count = 0;
    resetSerialFlags();

    // The driver path touches no UART register, vector or mask, so nothing is saved and
    // serialClose has nothing to restore.
    if (port == residentDriverPort) {
        p.portOpen = serialFindDriver();
        p.xonXoffMode = p.handshake == 'S';
        p.rtsCtsMode = false;
        return;
    }

    const int irq = activeIrq();
    p.controller = irq < irqLinesPerController ? 1 : 2;
    if (p.handshake != 'K' && p.handshake != 'H' && p.handshake != 'S') p.handshake = 'K';
    p.rtsCtsMode = p.handshake == 'H';
    p.xonXoffMode = p.handshake == 'S';

    p.savedLcr = readReg(uartLcr);
    p.savedMcr = readReg(uartMcr);
    p.savedIer = readReg(uartIer);
    // The divisor shares its addresses with the data and interrupt-enable registers and shows only
    // while DLAB is set, so it is read between these two writes of LCR.
    writeReg(uartLcr, p.savedLcr | uartLcrDlab);
    p.savedDll = readReg(uartDll);
    p.savedDlm = readReg(uartDlm);
    writeReg(uartLcr, p.savedLcr);

    disableInterrupts();
    p.savedVector = interruptVector(irqVector(irq));
    p.savedMask = portIn(controllerMaskPort());
    // The vector goes in before the mask bit is cleared; the other way round, an interrupt could
    // be let through to the old handler.
    setInterruptVector(irqVector(irq), p.handshake == 'K' ? serialRxIsr : serialRxIsrFlow);
    portOut(controllerMaskPort(), p.savedMask & static_cast<std::uint8_t>(~irqMaskBit(irq)));
    portOut(picMasterCommand, picPriorityIrq1Lowest);
    enableInterrupts();

    const std::uint16_t divisor = divisorFor(baud);
    const std::uint8_t line = lineValue();
    serialDrain();
    setDivisor(static_cast<std::uint8_t>(divisor & 0xFF), static_cast<std::uint8_t>(divisor >> 8));
    writeReg(uartLcr, line);

    writeReg(uartFcr, uartFcrSetting);
    writeReg(uartIer, openIer);
    // On a PC, OUT2 gates the UART's interrupt line to the controller; without it the handler
    // would not be called.
    writeReg(uartMcr, openMcr);
    if (p.xonXoffMode) serialSendChar(xonChar);
    p.portOpen = true;
}

void serialClose() {
    SerialPort& p = serialPort;
    if (!p.portOpen) return;
    if (p.activePort == residentDriverPort) {
        p.portOpen = false;
        return;
    }

    // The UART is silenced first, so that it raises nothing while the vector changes hands.
    writeReg(uartIer, 0);
    writeReg(uartMcr, 0);
    serialDrain();

    disableInterrupts();
    portOut(controllerMaskPort(), p.savedMask);
    setInterruptVector(irqVector(activeIrq()), p.savedVector);
    portOut(picMasterCommand, picPriorityIrq7Lowest);
    p.rtsCtsMode = false;
    p.xonXoffMode = false;
    setDivisor(p.savedDll, p.savedDlm);
    // Must stand between the divisor and IER: with DLAB still set, the write to IER would land in
    // the divisor's high byte.
    writeReg(uartLcr, p.savedLcr);
    writeReg(uartIer, p.savedIer);
    enableInterrupts();

    serialDrain();
    writeReg(uartMcr, p.savedMcr);
    p.portOpen = false;
}

void serialDrain() {
    if (!isComPort(serialPort.activePort) || !serialProbe(serialPort.activePort)) return;
    // Ends when LSR shows an idle transmitter and nothing else, neither data nor an error; the
    // limit stops it on a line that keeps sending.
    for (int i = 0; i < drainReadLimit && readReg(uartLsr) != uartLsrIdle; ++i) readReg(uartRbr);

    const std::uint8_t ier = readReg(uartIer);
    writeReg(uartIer, 0);
    for (int i = 0; i < drainInterruptLimit && readReg(uartIir) == uartIirMsi; ++i) {
        if ((readReg(uartIir) & uartIirIdMask) == uartIirRlsi) {
            readReg(uartLsr);
            sendEndOfInterrupt();
        }
        if (readReg(uartIir) & uartIirRdi) {
            readReg(uartRbr);
            sendEndOfInterrupt();
        }
        if (readReg(uartIir) == uartIirMsi) {
            readReg(uartMsr);
            sendEndOfInterrupt();
        }
    }
    // Puts back the value found on entry, so the first drain in serialClose leaves the interrupts
    // off.
    writeReg(uartIer, ier);
}

void serialSetDtr() {
    if (!isComPort(serialPort.activePort)) return;
    writeReg(uartMcr, readReg(uartMcr) | uartMcrDtr);
}

void serialClearRts() {
    if (!isComPort(serialPort.activePort)) return;
    writeReg(uartMcr, readReg(uartMcr) & static_cast<std::uint8_t>(~uartMcrRts));
}

std::uint8_t serialCts() {
    if (!isComPort(serialPort.activePort)) return 0;
    return readReg(uartMsr) & uartMsrCts;
}

std::uint8_t serialDsr() {
    if (!isComPort(serialPort.activePort)) return 0;
    return readReg(uartMsr) & uartMsrDsr;
}

// A byte that may not be sent now is dropped, not queued, and the caller is not told. With RTS/CTS
// the permission is read afresh from both CTS and DSR at each call; otherwise it is what the
// flow-control handler last set.
void serialSendChar(std::uint8_t c) {
    SerialPort& p = serialPort;
    if (p.activePort == residentDriverPort) {
        if (serialFlags.txAllowed) serialDriverSend(c);
        return;
    }
    if (!isComPort(p.activePort)) return;
    if (p.rtsCtsMode) serialFlags.txAllowed = serialCts() != 0 && serialDsr() != 0;
    if (!serialFlags.txAllowed) return;
    writeReg(uartThr, c);
    for (int i = 0; i < transmitWaitLimit && !(readReg(uartLsr) & uartLsrTemt); ++i) {
    }
}

// Compares four bytes of each handler's code, ignoring their case; the first match wins. An
// interrupt number of 0 means that none was found.
bool serialFindDriver() {
    serialPort.driverInterrupt = 0;
    for (int v = firstDriverVector; v <= lastDriverVector; ++v) {
        bool match = true;
        for (int i = 0; i < 4 && match; ++i) {
            const int c = readHandlerCodeByte(v, driverSignatureOffset + i);
            match = upperCase(c) == driverSignature[i];
        }
        if (match) {
            serialPort.driverInterrupt = v;
            break;
        }
    }
    return serialPort.driverInterrupt != 0;
}

void serialDriverSend(std::uint8_t c) {
    if (!serialPort.portOpen) return;
    CpuRegisters registers;
    // The function goes in AH and the byte in AL: for 0x41, AX is 0x0341.
    registers.ax = static_cast<std::uint16_t>(driverSendFunction << 8 | c);
    softwareInterrupt(serialPort.driverInterrupt, registers);
}

// Installed for handshake K: XON and XOFF bytes are stored like the others.
void serialRxIsr() {
    serviceReceiveInterrupt(storeByte);
}

void serialRxIsrFlow() {
    serviceReceiveInterrupt(receiveWithFlowControl);
}
