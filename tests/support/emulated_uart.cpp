/*
 * Answers the machine's port reads from scripted key lines and chip models, and collects what is
 * written to the chips. The constructor hooks read and write into the machine. A contact's state
 * is worked out from the machine's virtual time at the moment a status register is read, so
 * nothing has to advance the key between reads. An arriving byte goes into the UART model first
 * and then gives the interrupt controllers one chance to run a handler.
 */
#include "support/emulated_uart.h"

#include <algorithm>

#include "morse/morse_table.h"
#include "platform/ports.h"

void ScriptedKeyLine::press(std::int64_t fromMs, std::int64_t lengthMs) {
    const std::pair<std::int64_t, std::int64_t> period{fromMs, fromMs + lengthMs};
    // Sorted insertion allows presses to be scripted in any order; the binary search in downAt
    // relies on it.
    downPeriods.insert(std::upper_bound(downPeriods.begin(), downPeriods.end(), period), period);
}

KeyedText ScriptedKeyLine::keyText(std::string_view text, std::int64_t fromMs) {
    KeyedText keyed{fromMs, fromMs};
    for (char c : text) {
        if (c == ' ') {
            // Comes on top of the letter pause already added, so between two words the key rests
            // 300 + 1000 = 1300 ms.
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
    // With a period from 1000 to 1060, ms 1000 and 1059 read down and 1060 reads up. Before the
    // first period there is no earlier one to look at.
    return after != downPeriods.begin() && ms < std::prev(after)->second;
}

std::int64_t ScriptedKeyLine::lastEdgeMs() const {
    std::int64_t last = 0;
    for (const auto& period : downPeriods) last = std::max(last, period.second);
    return last;
}

EmulatedPortBus::EmulatedPortBus(TestMachine& machine) : m_(machine) {
    present.fill(true);
    model.pic[0].mask = 0xB8;  // timer, keyboard, cascade and LPT2's line open
    // Both hooks hold this object's address, so it must stay alive and in place while the machine
    // uses its ports.
    m_.portReader = [this](std::uint16_t port) { return read(port); };
    m_.portWriter = [this](std::uint16_t port, std::uint8_t value) { write(port, value); };
}

void EmulatedPortBus::updateModemInputs(int port) {
    std::uint8_t lines = modemInputs[port];
    if (key.keyerPort == port && uartDtrOut(com[port]) && key.downAt(m_.nowMs()))
        lines |= uartMsrDsr;
    if (dashPaddle.keyerPort == port && uartRtsOut(com[port]) && dashPaddle.downAt(m_.nowMs()))
        lines |= uartMsrCts;
    uartSetModemInputs(com[port], lines);
}

std::uint8_t EmulatedPortBus::read(std::uint16_t port) {
    std::uint16_t offset = 0;
    if (const int n = comPortAt(port, offset)) {
        if (!present[n]) return uartLsrNoDevice;
        if (offset == uartMsr) updateModemInputs(n);
        return uartRead(com[n], offset);
    }
    if (std::uint8_t mask = 0; picRead(model, port, mask)) return mask;
    const int lpt = port == lpt1Status ? lpt1KeyerPort : port == lpt2Status ? lpt2KeyerPort : 0;
    if (lpt != 0) {
        std::uint8_t status = printerStatusIdle;
        // The lines are active low: from the idle value 0xDF, a key grounding bit 6 makes the
        // register read 0x9F.
        if (key.keyerPort == lpt && key.downAt(m_.nowMs()))
            status = static_cast<std::uint8_t>(status & ~printerLinesKeyPulls);
        if (dashPaddle.keyerPort == lpt && dashPaddle.downAt(m_.nowMs()))
            status = static_cast<std::uint8_t>(status & ~lptStatusSelect);
        return status;
    }
    return uartLsrNoDevice;
}

void EmulatedPortBus::write(std::uint16_t port, std::uint8_t value) {
    std::uint16_t offset = 0;
    if (const int n = comPortAt(port, offset)) {
        if (!present[n]) return;
        const UartWriteEffect effect = uartWrite(com[n], offset, value);
        if (effect.transmit) transmitted[n].push_back(effect.byte);
        return;
    }
    if (port == picMasterCommand) picCommands[0].push_back(value);
    if (port == picSlaveCommand) picCommands[1].push_back(value);
    picWrite(model, port, value);
}

void EmulatedPortBus::runPendingInterrupt() {
    if (!m_.interruptsEnabled) return;
    const int irq = pendingIrq(model);
    if (irq < 0) return;
    const InterruptHandler handler = m_.interruptVector(irqVector(irq));
    if (!handler) return;
    // Comes after the handler check, so without a handler the request is not taken, and before the
    // call, so the handler runs with its line in service.
    acknowledgeIrq(model, irq);
    ++interruptsRun;
    handler();
}

void EmulatedPortBus::receive(int port, std::uint8_t byte) {
    uartReceive(com[port], byte);
    runPendingInterrupt();
}
