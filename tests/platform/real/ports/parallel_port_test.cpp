/*
 * Checks how printer ports are found by their status address and what they report without a usable
 * device.
 */
#include "platform/real/ports/parallel_port.h"

#include <gtest/gtest.h>

namespace {

TEST(PrinterPort, StatusRegistersOfLpt1AndLpt2) {
    EXPECT_EQ(printerPortIndex(0x379), 0);
    EXPECT_EQ(printerPortIndex(0x279), 1);
    // 0x378, just below LPT1's status register, gives no index.
    EXPECT_FALSE(printerPortIndex(0x378).has_value());
    EXPECT_FALSE(printerPortIndex(0x3FD).has_value());
}

TEST(PrinterPort, MissingDeviceReadsKeyUpAndSaysWhy) {
    configurePrinterPorts({"/nonexistent/parport0", ""});
    // Bit 0x40 set means key up, so a missing device must not look like a key held down.
    for (int i : {0, 1}) EXPECT_TRUE(readPrinterPortStatus(i) & 0x40) << i;
    EXPECT_EQ(printerPortProblem(0), "/nonexistent/parport0: no such device");
    EXPECT_EQ(printerPortProblem(1), "LPT2: no device set (ZAM_MORSE_LPT2)");
    closePrinterPorts();

    configurePrinterPorts({"/dev/null", ""});  // opens, but is no printer port
    EXPECT_EQ(printerPortProblem(0), "/dev/null: not a printer port");
    EXPECT_TRUE(readPrinterPortStatus(0) & 0x40);
    closePrinterPorts();
}

}  // namespace
