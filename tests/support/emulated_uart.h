// The test machine's port bus: the PC port model (four UARTs, two 8259s) answering the
// machine's port reads, a recorder of what leaves the chips, and the printer-port status
// registers. Every write also stays recorded in the machine's portWrites. A received byte
// raises its interrupt as the model says (IER, OUT2, the mask, no line in service) when the
// machine has interrupts enabled.
//
// A scripted hand key is wired like the real one: on a COM port it connects DTR to DSR (so it
// reads down only while DTR is raised), on a printer port it pulls the acknowledge line
// (status bit 6) to ground. A dash paddle can be wired beside it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/models/uart_model.h"
#include "support/test_machine.h"
// A student keying well inside the default keyer windows (dot up to 11, dash 12 to 32
// hundredths): a pause of 30 hundredths ends each character, a further second a word.
constexpr std::int64_t handDotMs = 60;
constexpr std::int64_t handDashMs = 180;
constexpr std::int64_t handElementGapMs = 60;
constexpr std::int64_t handLetterPauseMs = 300;
constexpr std::int64_t handWordPauseMs = 1000;

// Where keying a text ended: the last release, and when the next character may start.
struct KeyedText {
    std::int64_t lastReleaseMs;
    std::int64_t nextMs;
};

// Key-down periods on a time line, in virtual milliseconds.
struct ScriptedKeyLine {
    int keyerPort = 1;  // 1..4 COM1..COM4 (DSR), 5 LPT1, 6 LPT2 (status bit 6)
    std::vector<std::pair<std::int64_t, std::int64_t>> downPeriods;  // [from, to), in order

    void press(std::int64_t fromMs, std::int64_t lengthMs);
    // Keys a text (letters, digits and signals of the Morse table, words between single
    // spaces) at the timing above, from a time on.
    KeyedText keyText(std::string_view text, std::int64_t fromMs);
    bool downAt(std::int64_t ms) const;
    std::int64_t lastEdgeMs() const;
};

class EmulatedPortBus {
  public:
    explicit EmulatedPortBus(TestMachine& machine);  // installs itself as the port bus

    PcPortModel model;  // masks as a PC's BIOS leaves them: 0xB8 master, 0xFF slave
    std::array<UartModel, comPortCount + 1>& com = model.com;  // index 1..4
    std::array<bool, comPortCount + 1> present;                // false: no chip, reads 0xFF
    std::array<std::uint8_t, comPortCount + 1> modemInputs{};  // lines besides the key's
    std::array<std::vector<std::uint8_t>, comPortCount + 1> transmitted;  // every byte sent
    std::array<std::vector<std::uint8_t>, 2> picCommands;  // OCW2 bytes, master and slave
    std::uint8_t printerStatusIdle = 0xDF;
    std::uint8_t printerLinesKeyPulls =
        lptStatusAck;  // the status lines a printer-port key grounds
    ScriptedKeyLine key;
    // A paddle's dash contact on the same port: RTS to CTS on a COM port, the select line
    // (status bit 4) to ground on a printer port. The key above is then the dot contact.
    ScriptedKeyLine dashPaddle;

    // A byte arrives on COM port n; its interrupt runs at once if it may.
    void receive(int port, std::uint8_t byte);
    int interruptsRun = 0;

    std::uint8_t read(std::uint16_t port);
    void write(std::uint16_t port, std::uint8_t value);

  private:
    TestMachine& m_;
    void updateModemInputs(int port);
    void runPendingInterrupt();
};
