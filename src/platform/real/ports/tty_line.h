// The real tty operations the COM bus works through: termios settings from the UART's line
// control and divisor, the modem lines by TIOCM ioctls, a line's settings saved at the open and
// put back at the close or on a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// How a wait for a modem-line change ended: unsupported where the driver cannot watch its
// lines (a pseudo-terminal, some USB adapters).
enum class TtyModemWait { changed, interrupted, unsupported, failed };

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
    // Blocks until a device has input (or hung up), wakeFd is readable or timeoutMs pass (-1:
    // no limit); a signal may end it early.
    std::function<void(const std::vector<int>& fds, int wakeFd, int timeoutMs)> awaitInput;
    // Blocks until CTS, DSR, RI or DCD changes; a signal ends it (interrupted).
    std::function<TtyModemWait(int fd)> awaitModemChange;
    std::function<void(int fd, std::uint8_t c)> write;
    std::function<void(std::string_view line)> log;  // one line for the log file
};
TtyLineOps realTtyLineOps();
// Puts every open line's settings back with async-signal-safe calls only (a crash handler).
void restoreTtyLinesAtCrash();
