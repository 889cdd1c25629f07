/*
 * Runs tables of register values through the serial-to-tty mapping functions and compares whole
 * results, both for line settings and for modem lines in each direction.
 */
#include "platform/real/ports/tty_line.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include "platform/models/pc_serial_registers.h"

namespace {

TEST(TtyLineMapping, LineControlAndDivisorBecomeLineSettings) {
    struct Case {
        std::uint8_t lcr;
        std::uint16_t divisor;
        TtyLineSettings line;
    };
    // 0x1B with divisor 12 reads as 8 data bits (low two bits 11), one stop bit (bit 2 clear) and
    // even parity (bits 3 and 4 set), at 115200 / 12 = 9600 baud. Divisor 0 must give rate 0, not
    // a division by zero.
    const Case cases[] = {
        {0x03, 96, {1200, 8, 'N', 1}},  {0x1B, 12, {9600, 8, 'E', 1}},
        {0x0C, 1047, {110, 5, 'O', 2}}, {0x07, 1, {115200, 8, 'N', 2}},
        {0x02, 384, {300, 7, 'N', 1}},  {0x2A, 6, {19200, 7, 'M', 1}},
        {0x39, 3, {38400, 6, 'S', 1}},  {0x03, 0, {0, 8, 'N', 1}},
        {0x03, 100, {1200, 8, 'N', 1}},  // 1152 baud: the nearest rate a tty has
    };
    for (const Case& c : cases) {
        // The cast makes a failure print the register as a number, not a character.
        EXPECT_EQ(ttyLineSettings(c.lcr, c.divisor), c.line) << int(c.lcr) << " " << c.divisor;
    }
}

TEST(TtyLineMapping, ModemControlAndStatusBits) {
    const struct {
        bool dtr, rts;
        // Bits to set, then bits to clear; each output appears in exactly one of them.
        TtyModemChange change;
    } controls[] = {
        {true, true, {TIOCM_DTR | TIOCM_RTS, 0}},
        {true, false, {TIOCM_DTR, TIOCM_RTS}},
        {false, true, {TIOCM_RTS, TIOCM_DTR}},
        {false, false, {0, TIOCM_DTR | TIOCM_RTS}},
    };
    for (const auto& c : controls) EXPECT_EQ(ttyModemChange(c.dtr, c.rts), c.change);

    const struct {
        int tiocm;
        std::uint8_t msr;
    } lines[] = {
        {0, 0},
        {TIOCM_DSR, uartMsrDsr},
        {TIOCM_CTS, uartMsrCts},
        {TIOCM_RNG | TIOCM_CAR, uartMsrRi | uartMsrDcd},
        {TIOCM_DTR | TIOCM_RTS | TIOCM_LE, 0},  // our own outputs are no inputs
    };
    for (const auto& l : lines) EXPECT_EQ(ttyModemStatus(l.tiocm), l.msr) << l.tiocm;
}

}  // namespace
