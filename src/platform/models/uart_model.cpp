/*
 * Models the PC's serial chips and the two interrupt controllers as plain state changed by port
 * reads and writes. uartRead and uartWrite act on one UART and report through UartWriteEffect what
 * the outside must carry out; uartReceive, uartSetModemInputs and uartLineError bring in events
 * from the line. No interrupt request is stored: uartInterruptLine derives it from the UART's
 * state, and pendingIrq combines those lines with the controllers' masks, priorities and lines in
 * service. After pendingIrq names a line, acknowledgeIrq marks it in service, and it stays blocked
 * until an end-of-interrupt command arrives through picWrite.
 */
#include "platform/models/uart_model.h"

namespace {

bool loopback(const UartModel& u) {
    return u.mcr & uartMcrLoop;
}
bool fifosOn(const UartModel& u) {
    return u.fcr & uartFcrEnableFifo;
}

// The modem lines the chip sees: the connector's, or in loopback its own outputs.
std::uint8_t modemLines(const UartModel& u) {
    if (!loopback(u)) return u.modemInputs & uartMsrLines;
    // In loopback the connector is ignored, and DTR, RTS, OUT1 and OUT2 appear as DSR, CTS, RI and
    // DCD.
    std::uint8_t lines = 0;
    if (u.mcr & uartMcrDtr) lines |= uartMsrDsr;
    if (u.mcr & uartMcrRts) lines |= uartMsrCts;
    if (u.mcr & uartMcrOut1) lines |= uartMsrRi;
    if (u.mcr & uartMcrOut2) lines |= uartMsrDcd;
    return lines;
}

// Deltas add up until the modem status register is read, so a line that goes down and up again
// still leaves its mark. RI counts only when it falls.
void latchDeltas(UartModel& u, std::uint8_t before, std::uint8_t after) {
    const std::uint8_t changed = before ^ after;
    if (changed & uartMsrCts) u.modemDeltas |= uartMsrDcts;
    if (changed & uartMsrDsr) u.modemDeltas |= uartMsrDdsr;
    if (changed & uartMsrDcd) u.modemDeltas |= uartMsrDdcd;
    if ((before & uartMsrRi) && !(after & uartMsrRi)) u.modemDeltas |= uartMsrTeri;
}

// The interrupt identity in priority order; uartIirNoInt when none is due.
std::uint8_t interruptId(const UartModel& u) {
    // The order of these tests is the priority. The modem status identity is 0, so callers must
    // compare with uartIirNoInt rather than test for zero.
    if ((u.ier & uartIerRlsi) && u.lineErrors) return uartIirRlsi;
    if ((u.ier & uartIerRdi) && !u.receiver.empty()) return uartIirRdi;
    if ((u.ier & uartIerThri) && u.thrEmptyPending) return uartIirThri;
    if ((u.ier & uartIerMsi) && u.modemDeltas) return uartIirMsi;
    return uartIirNoInt;
}

std::uint8_t readReceiver(UartModel& u) {
    if (u.receiver.empty()) return 0;
    const std::uint8_t c = u.receiver.front();
    u.receiver.pop_front();
    return c;
}

std::uint8_t readInterruptId(UartModel& u) {
    const std::uint8_t id = interruptId(u);
    // Only this source is cleared by reading its identity; the others last until their data or
    // status is read. While a higher source hides it, it stays pending.
    if (id == uartIirThri) u.thrEmptyPending = false;  // reading it is the acknowledgement
    return static_cast<std::uint8_t>(id | (fifosOn(u) ? uartIirFifos : 0));
}

std::uint8_t readLineStatus(UartModel& u) {
    // The transmitter always reads as idle because writeTransmitter passes each byte on at once.
    // The status is built before the errors are cleared, so each error is reported once.
    const std::uint8_t lsr = uartLsrIdle | u.lineErrors | (u.receiver.empty() ? 0 : uartLsrDr);
    u.lineErrors = 0;
    return lsr;
}

std::uint8_t readModemStatus(UartModel& u) {
    const std::uint8_t msr = modemLines(u) | u.modemDeltas;
    u.modemDeltas = 0;
    return msr;
}

void writeFifoControl(UartModel& u, std::uint8_t value) {
    // Switching the FIFOs on or off empties them, as does the clear bit.
    const bool switched = (value ^ u.fcr) & uartFcrEnableFifo;
    if (switched || (value & uartFcrClearRcvr)) u.receiver.clear();
    // The clear bits are one-time commands and are not kept: writing 0x03 stores 0x01.
    u.fcr = value & static_cast<std::uint8_t>(~(uartFcrClearRcvr | uartFcrClearXmit));
}

UartWriteEffect writeTransmitter(UartModel& u, std::uint8_t value) {
    UartWriteEffect effect;
    if (loopback(u)) {
        // The byte returns to the chip's own receiver, where it can overrun like one from the
        // line.
        uartReceive(u, value);
    } else {
        effect.transmit = true;
        effect.byte = value;
    }
    u.thrEmptyPending = true;  // sent at once, so the holding register is empty again
    return effect;
}

void writeInterruptEnable(UartModel& u, std::uint8_t value) {
    const std::uint8_t ier = value & uartIerMask;
    // Only the change from off to on raises the interrupt at once; writing the same enable bits
    // again does not.
    if ((ier & uartIerThri) && !(u.ier & uartIerThri)) u.thrEmptyPending = true;
    u.ier = ier;
}

void writeModemControl(UartModel& u, std::uint8_t value) {
    // The lines must be sampled before mcr changes, since entering loopback or switching an output
    // during it can alter them and must latch deltas.
    const std::uint8_t before = modemLines(u);
    u.mcr = value;
    latchDeltas(u, before, modemLines(u));
}

}  // namespace

// Reading can change state: it may take a received byte, acknowledge an interrupt, or clear errors
// or deltas. With DLAB set, offset 0 returns the divisor's low byte and leaves the receiver alone.
std::uint8_t uartRead(UartModel& u, std::uint16_t offset) {
    const bool dlab = u.lcr & uartLcrDlab;
    switch (offset) {
        case uartRbr:
            return dlab ? u.dll : readReceiver(u);
        case uartIer:
            return dlab ? u.dlm : u.ier;
        case uartIir:
            return readInterruptId(u);
        case uartLcr:
            return u.lcr;
        case uartMcr:
            return u.mcr;
        case uartLsr:
            return readLineStatus(u);
        case uartMsr:
            return readModemStatus(u);
        default:
            return u.scr;
    }
}

UartWriteEffect uartWrite(UartModel& u, std::uint16_t offset, std::uint8_t value) {
    const bool dlab = u.lcr & uartLcrDlab;
    UartWriteEffect effect;
    switch (offset) {
        case uartThr:
            if (!dlab) return writeTransmitter(u, value);
            u.dll = value;
            break;
        case uartIer:
            if (dlab) {
                u.dlm = value;
            } else {
                writeInterruptEnable(u, value);
            }
            break;
        case uartFcr:
            writeFifoControl(u, value);
            break;
        case uartLcr:
            u.lcr = value;
            // Reported only once DLAB is off, so a driver that sets DLAB, writes both divisor
            // bytes and then restores LCR causes one report, with the divisor complete.
            effect.lineChanged = !(value & uartLcrDlab);
            break;
        case uartMcr:
            writeModemControl(u, value);
            effect.modemChanged = true;
            break;
        case uartScr:
            u.scr = value;
            break;
        default:
            break;  // LSR and MSR are read-only
    }
    return effect;
}

bool uartReceive(UartModel& u, std::uint8_t byte) {
    if (uartReceiverRoom(u) == 0) {
        // On overrun the new byte is lost and those already waiting are kept.
        u.lineErrors |= uartLsrOe;
        return false;
    }
    u.receiver.push_back(byte);
    return true;
}

std::size_t uartReceiverRoom(const UartModel& u) {
    const std::size_t depth = fifosOn(u) ? uartFifoSize : 1;
    // The comparison guards the unsigned subtraction, which would otherwise wrap to a huge number.
    // Without FIFOs there is room for one byte.
    return u.receiver.size() >= depth ? 0 : depth - u.receiver.size();
}

void uartSetModemInputs(UartModel& u, std::uint8_t lines) {
    const std::uint8_t before = modemLines(u);
    // During loopback the new inputs are stored without deltas; they show up when loopback ends.
    u.modemInputs = lines & uartMsrLines;
    latchDeltas(u, before, modemLines(u));
}

void uartLineError(UartModel& u, std::uint8_t lsrErrors) {
    u.lineErrors |= lsrErrors & uartLsrErrors;
}

std::uint16_t uartDivisor(const UartModel& u) {
    // High byte 0x01 and low byte 0x80 give 384, which is 300 baud from uartBaseBaud.
    return static_cast<std::uint16_t>(u.dlm << 8 | u.dll);
}

bool uartDtrOut(const UartModel& u) {
    return !loopback(u) && (u.mcr & uartMcrDtr);
}
bool uartRtsOut(const UartModel& u) {
    return !loopback(u) && (u.mcr & uartMcrRts);
}

// OUT2 must be set, as it gates the IRQ line, and loopback cuts the line off.
bool uartInterruptLine(const UartModel& u) {
    return !loopback(u) && (u.mcr & uartMcrOut2) && interruptId(u) != uartIirNoInt;
}

// --- the interrupt controllers ------------------------------------------------------------

namespace {

// 0 is the highest priority; the line after the lowest comes first.
int priorityRank(const PicModel& pic, int line) {
    return (line - pic.lowestPriority - 1 + 2 * irqLinesPerController) % irqLinesPerController;
}

int highestInService(const PicModel& pic) {
    int best = -1;
    for (int line = 0; line < irqLinesPerController; ++line) {
        if ((pic.inService & (1u << line)) &&
            (best < 0 || priorityRank(pic, line) < priorityRank(pic, best)))
            best = line;
    }
    return best;
}

// Lines requested on one controller (bit per line).
std::uint8_t requests(const PcPortModel& bus, int controller) {
    std::uint8_t lines = 0;
    for (int n = 1; n <= comPortCount; ++n) {
        // COM1 and COM3 share IRQ 4, and COM2 and COM4 share IRQ 3, so one bit may stand for two
        // ports.
        if (irqController(comIrq[n]) == controller && uartInterruptLine(bus.com[n]))
            lines |= irqMaskBit(comIrq[n]);
    }
    return lines;
}

// The line one controller would pass on, or -1: requested, unmasked, and ahead of every
// line in service.
int chosenLine(const PicModel& pic, std::uint8_t requested) {
    const int busy = highestInService(pic);
    int best = -1;
    for (int line = 0; line < irqLinesPerController; ++line) {
        if (!(requested & (1u << line)) || (pic.mask & (1u << line))) continue;
        // Equal rank is refused too, so a line cannot interrupt its own handler before the end of
        // interrupt.
        if (busy >= 0 && priorityRank(pic, line) >= priorityRank(pic, busy)) continue;
        if (best < 0 || priorityRank(pic, line) < priorityRank(pic, best)) best = line;
    }
    return best;
}

void endOfInterrupt(PicModel& pic, std::uint8_t command) {
    const std::uint8_t kind = command & picCommandMask;
    if (kind == picSpecificEoi) {
        pic.inService &= static_cast<std::uint8_t>(~(1u << (command & picLineMask)));
    } else if (kind == picNonSpecificEoi) {
        const int line = highestInService(pic);
        if (line >= 0) pic.inService &= static_cast<std::uint8_t>(~(1u << line));
    } else if (kind == picSetPriority) {
        pic.lowestPriority = command & picLineMask;
    }
    // Other OCW2 and OCW3 commands and the initialisation words change nothing here.
}

int controllerAt(std::uint16_t port, std::uint16_t& offset) {
    for (int c = 0; c < 2; ++c) {
        const std::uint16_t command = c == 0 ? picMasterCommand : picSlaveCommand;
        if (port == command || port == command + picMaskOffset) {
            offset = static_cast<std::uint16_t>(port - command);
            return c;
        }
    }
    return -1;
}

}  // namespace

// Returns the COM number from 1, or 0 when no port matches; offset is set only on a match. Port
// 0x2FD gives COM2 and offset 5.
int comPortAt(std::uint16_t port, std::uint16_t& offset) {
    for (int n = 1; n <= comPortCount; ++n) {
        if (port >= comBase[n] && port < comBase[n] + uartRegisterCount) {
            offset = static_cast<std::uint16_t>(port - comBase[n]);
            return n;
        }
    }
    return 0;
}

bool picRead(const PcPortModel& bus, std::uint16_t port, std::uint8_t& value) {
    std::uint16_t offset = 0;
    const int c = controllerAt(port, offset);
    // Only the mask register can be read; for other ports value stays untouched.
    if (c < 0 || offset != picMaskOffset) return false;
    value = bus.pic[c].mask;
    return true;
}

bool picWrite(PcPortModel& bus, std::uint16_t port, std::uint8_t value) {
    std::uint16_t offset = 0;
    const int c = controllerAt(port, offset);
    if (c < 0) return false;
    if (offset == picMaskOffset) {
        bus.pic[c].mask = value;
    } else {
        endOfInterrupt(bus.pic[c], value);
    }
    return true;
}

int pendingIrq(const PcPortModel& bus) {
    std::uint8_t masterRequests = requests(bus, 0);
    const int slaveLine = chosenLine(bus.pic[1], requests(bus, 1));
    if (slaveLine >= 0) masterRequests |= irqMaskBit(picCascadeIrq);
    const int line = chosenLine(bus.pic[0], masterRequests);
    if (line < 0) return -1;
    if (line == picCascadeIrq && slaveLine >= 0) return irqLinesPerController + slaveLine;
    return line;
}

// Expects an IRQ from 0 to 15, never the -1 of pendingIrq. A slave interrupt occupies both
// controllers, so each needs its own end of interrupt.
void acknowledgeIrq(PcPortModel& bus, int irq) {
    if (irqController(irq) == 1) {
        bus.pic[1].inService |= irqMaskBit(irq);
        bus.pic[0].inService |= irqMaskBit(picCascadeIrq);
    } else {
        bus.pic[0].inService |= irqMaskBit(irq);
    }
}
