// An emulated PC port bus for the test machine: four 8250/16550 UARTs (COM1..COM4), the two
// 8259 interrupt controllers and the printer-port status registers, answering the machine's
// port reads. Every write stays recorded in the machine's portWrites. A received byte raises
// the UART's interrupt the way the hardware would: IER allows it, OUT2 gates it, the
// controller's mask lets it through and interrupts are enabled.
//
// A scripted hand key is wired like the real one: on a COM port it connects DTR to DSR (so it
// reads down only while DTR is raised), on a printer port it pulls the acknowledge line
// (status bit 6) to ground.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string_view>
#include <utility>
#include <vector>

#include "support/test_machine.h"

struct EmulatedUart {
    bool present = true;
    std::uint8_t ier = 0, lcr = 0, mcr = 0, scr = 0, dll = 0, dlm = 0, fcr = 0;
    std::uint8_t modemInputs = 0;           // MSR bits driven from outside (CTS, DSR, RI, DCD)
    std::deque<std::uint8_t> received;      // the receiver FIFO
    std::vector<std::uint8_t> transmitted;  // every byte written to THR
    std::uint16_t divisor() const { return static_cast<std::uint16_t>(dlm << 8 | dll); }
};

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

    std::array<EmulatedUart, 5> com;                       // index 1..4
    std::array<std::uint8_t, 2> picMask = {0xB8, 0xFF};    // master, slave
    std::array<std::vector<std::uint8_t>, 2> picCommands;  // OCW2 bytes written
    std::uint8_t printerStatusIdle = 0xDF;
    std::uint8_t printerLinesKeyPulls = 0x40;  // the status lines a printer-port key grounds
    ScriptedKeyLine key;

    // A byte arrives on COM port n; its interrupt runs at once if it may.
    void receive(int port, std::uint8_t byte);
    int interruptsRun = 0;

    std::uint8_t read(std::uint16_t port);
    void write(std::uint16_t port, std::uint8_t value);

  private:
    TestMachine& m_;
    std::uint8_t readUart(EmulatedUart& u, int port, std::uint16_t offset);
    void writeUart(EmulatedUart& u, std::uint16_t offset, std::uint8_t value);
    std::uint8_t modemStatus(const EmulatedUart& u, int port) const;
    bool interruptPending(const EmulatedUart& u) const;
    void raiseInterrupt(int port);
};
