// The interrupt-driven serial driver for COM1..COM4 (8250/16550 behind the 8259s) and a
// resident driver as a fifth port. One port is open at a time; its receive interrupt fills a
// 4096-byte ring, and the close puts every register, the mask and the vector back.
//
// Concurrency: the receive handlers run asynchronously to the program. They touch only the
// ring (head, tail, count), the flags of SerialFlags and the UART. The program changes the
// vector, the mask and the modes only with interrupts disabled, and touches the ring only
// before the handler is installed; the flags are atomic because the program's own
// serialSendChar reads and writes txAllowed while a handler may.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "platform/machine.h"

constexpr int serialBufferSize = 4096;
constexpr int serialStopLevel = 3840;  // from this fill on the remote side is asked to stop
constexpr int residentDriverPort = 5;
constexpr std::uint8_t xonChar = 17;
constexpr std::uint8_t xoffChar = 19;

struct SerialPort {
    bool portOpen = false;
    int activePort = 0;  // 1..4 COM1..COM4, 5 the resident driver; kept after the close
    double baud = 0;
    int dataBits = 0;
    int stopBits = 0;
    char parity = 0;     // 'U' odd, 'G' even, anything else none
    char handshake = 0;  // 'K' none, 'H' RTS/CTS, 'S' XON/XOFF
    bool rtsCtsMode = false;
    bool xonXoffMode = false;
    int controller = 0;  // 1 master, 2 slave
    std::uint8_t savedLcr = 0, savedMcr = 0, savedIer = 0, savedDll = 0, savedDlm = 0;
    std::uint8_t savedMask = 0;
    InterruptHandler savedVector = nullptr;
    std::array<std::uint8_t, serialBufferSize + 1> rxBuffer{};  // positions 1..4096
    int head = 1;                                               // next write position
    int tail = 1;                                               // oldest byte
    int count = 0;                                              // bytes held
    int driverInterrupt = 0;
    bool passFlowChars = false;  // store received XON/XOFF too
};

// The driver state that the receive handlers share with the program at any time.
struct SerialFlags {
    std::atomic<bool> overflow = false;            // the last stored byte overwrote the oldest
    std::atomic<std::uint8_t> lineStatusSeen = 0;  // OR of every LSR the handlers read
    std::atomic<bool> txAllowed = true;            // sending allowed
    std::atomic<bool> rxAllowed = true;            // the remote side was not asked to stop
};

extern SerialPort serialPort;
extern SerialFlags serialFlags;
void resetSerialPort();  // back to the state before start-up (all closed, nothing saved)
// The flags as after an open; only while no handler is installed.
void resetSerialFlags();

void serialOpen(int port, double baud, int dataBits, const char* parity, int stopBits,
                const char* handshake);
void serialClose();
void serialSetDtr();
void serialClearRts();
std::uint8_t serialCts();  // MSR AND 0x10 of the active port
std::uint8_t serialDsr();  // MSR AND 0x20 of the active port
bool serialProbe(int port);
void serialSendChar(std::uint8_t c);
void serialDrain();
bool serialFindDriver();
void serialDriverSend(std::uint8_t c);
void serialRxIsr();
void serialRxIsrFlow();
