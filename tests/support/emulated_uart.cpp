#include "support/emulated_uart.h"

#include "morse/morse_table.h"

#include <algorithm>

#include "keyer/uart_registers.h"

namespace {
constexpr int lpt1Port = 5;
constexpr int lpt2Port = 6;
constexpr int uartRegisterCount = 8;
}  // namespace

void ScriptedKeyLine::press(std::int64_t fromMs, std::int64_t lengthMs) {
    const std::pair<std::int64_t, std::int64_t> period{fromMs, fromMs + lengthMs};
    downPeriods.insert(std::upper_bound(downPeriods.begin(), downPeriods.end(), period), period);
}

KeyedText ScriptedKeyLine::keyText(std::string_view text, std::int64_t fromMs) {
    KeyedText keyed{fromMs, fromMs};
    for (char c : text) {
        if (c == ' ') {
            keyed.nextMs += handWordPauseMs;
            continue;
        }
        for (char element : lookupCode(c)) {
            const std::int64_t length = element == '-' ? handDashMs : handDotMs;
            press(keyed.nextMs, length);
            keyed.lastReleaseMs = keyed.nextMs + length;
            keyed.nextMs = keyed.lastReleaseMs + handElementGapMs;
        }
        keyed.nextMs = keyed.lastReleaseMs + handLetterPauseMs;
    }
    return keyed;
}

bool ScriptedKeyLine::downAt(std::int64_t ms) const {
    // The last period that starts at or before ms is the only one that may hold it (periods
    // of one key do not overlap).
    auto after =
        std::upper_bound(downPeriods.begin(), downPeriods.end(), ms,
                         [](std::int64_t t, const auto& period) { return t < period.first; });
    return after != downPeriods.begin() && ms < std::prev(after)->second;
}

std::int64_t ScriptedKeyLine::lastEdgeMs() const {
    std::int64_t last = 0;
    for (const auto& period : downPeriods) last = std::max(last, period.second);
    return last;
}

EmulatedPortBus::EmulatedPortBus(TestMachine& machine) : m_(machine) {
    m_.portReader = [this](std::uint16_t port) { return read(port); };
    m_.portWriter = [this](std::uint16_t port, std::uint8_t value) { write(port, value); };
}

std::uint8_t EmulatedPortBus::modemStatus(const EmulatedUart& u, int port) const {
    std::uint8_t msr = u.modemInputs;
    if (key.keyerPort == port && (u.mcr & uartMcrDtr) && key.downAt(m_.nowMs())) msr |= uartMsrDsr;
    return msr;
}

bool EmulatedPortBus::interruptPending(const EmulatedUart& u) const {
    return (u.ier & uartIerRdi) && !u.received.empty();
}

std::uint8_t EmulatedPortBus::readUart(EmulatedUart& u, int port, std::uint16_t offset) {
    if (!u.present) return uartLsrNoDevice;
    const bool dlab = u.lcr & uartLcrDlab;
    const std::uint8_t fifoBits = (u.fcr & uartFcrEnableFifo) ? uartIirFifos : 0;
    switch (offset) {
        case uartRbr: {
            if (dlab) return u.dll;
            if (u.received.empty()) return 0;
            const std::uint8_t c = u.received.front();
            u.received.pop_front();
            return c;
        }
        case uartIer:
            return dlab ? u.dlm : u.ier;
        case uartIir:
            return (interruptPending(u) ? uartIirRdi : uartIirNoInt) | fifoBits;
        case uartLcr:
            return u.lcr;
        case uartMcr:
            return u.mcr;
        case uartLsr:
            return uartLsrIdle | (u.received.empty() ? 0 : uartLsrDr);
        case uartMsr:
            return modemStatus(u, port);
        default:
            return u.scr;
    }
}

void EmulatedPortBus::writeUart(EmulatedUart& u, std::uint16_t offset, std::uint8_t value) {
    const bool dlab = u.lcr & uartLcrDlab;
    switch (offset) {
        case uartThr:
            if (dlab) {
                u.dll = value;
            } else {
                u.transmitted.push_back(value);
            }
            break;
        case uartIer:
            if (dlab) {
                u.dlm = value;
            } else {
                u.ier = value;
            }
            break;
        case uartFcr:
            u.fcr = value;
            break;
        case uartLcr:
            u.lcr = value;
            break;
        case uartMcr:
            u.mcr = value;
            break;
        case uartScr:
            u.scr = value;
            break;
        default:
            break;  // LSR and MSR are read-only
    }
}

std::uint8_t EmulatedPortBus::read(std::uint16_t port) {
    for (int n = 1; n <= comPortCount; ++n) {
        if (port >= comBase[n] && port < comBase[n] + uartRegisterCount) {
            return readUart(com[n], n, static_cast<std::uint16_t>(port - comBase[n]));
        }
    }
    if (port == picMasterCommand + picMaskOffset) return picMask[0];
    if (port == picSlaveCommand + picMaskOffset) return picMask[1];
    const int lpt = port == lpt1Status ? lpt1Port : port == lpt2Status ? lpt2Port : 0;
    if (lpt != 0) {
        const bool down = key.keyerPort == lpt && key.downAt(m_.nowMs());
        return down ? static_cast<std::uint8_t>(printerStatusIdle & ~printerLinesKeyPulls)
                    : printerStatusIdle;
    }
    return uartLsrNoDevice;
}

void EmulatedPortBus::write(std::uint16_t port, std::uint8_t value) {
    for (int n = 1; n <= comPortCount; ++n) {
        if (port >= comBase[n] && port < comBase[n] + uartRegisterCount) {
            if (com[n].present)
                writeUart(com[n], static_cast<std::uint16_t>(port - comBase[n]), value);
            return;
        }
    }
    if (port == picMasterCommand + picMaskOffset) picMask[0] = value;
    if (port == picSlaveCommand + picMaskOffset) picMask[1] = value;
    if (port == picMasterCommand) picCommands[0].push_back(value);
    if (port == picSlaveCommand) picCommands[1].push_back(value);
}

void EmulatedPortBus::raiseInterrupt(int port) {
    const EmulatedUart& u = com[port];
    const int irq = comIrq[port];
    const bool masked = picMask[irq < irqLinesPerController ? 0 : 1] & irqMaskBit(irq);
    if (!interruptPending(u) || !(u.mcr & uartMcrOut2) || masked || !m_.interruptsEnabled) return;
    const InterruptHandler handler = m_.interruptVector(irqVector(irq));
    if (!handler) return;
    ++interruptsRun;
    handler();
}

void EmulatedPortBus::receive(int port, std::uint8_t byte) {
    com[port].received.push_back(byte);
    raiseInterrupt(port);
}
