/*
 * Drives a register-level model of a PC's serial chip, and of the COM ports and interrupt
 * controller around it, as a driver and a line would. uartWrite and uartRead are the program's
 * side; uartReceive, uartLineError and uartSetModemInputs are the line's side; the interrupt
 * functions show what comes of both. Several reads change state: RBR takes a byte, IIR
 * acknowledges the transmitter interrupt, LSR and MSR clear their latched bits. The order of reads
 * in a test is therefore part of what it checks.
 */
#include "platform/models/uart_model.h"

#include <gtest/gtest.h>

namespace {

// IIR carries these bits while the FIFOs are on, so exact comparisons of IIR below must add them.
constexpr std::uint8_t fifos = uartIirFifos;

UartModel withFifos() {
    UartModel u;
    uartWrite(u, uartFcr, uartFcrSetting);
    return u;
}

TEST(UartModel, TheDivisorLatchSharesItsAddressesWithRbrAndIer) {
    UartModel u = withFifos();
    uartReceive(u, 'A');
    uartWrite(u, uartIer, uartIerRdi);
    // Setting DLAB only opens the latch; the line counts as changed when DLAB is cleared and the
    // divisor is complete.
    EXPECT_FALSE(uartWrite(u, uartLcr, 0x03 | uartLcrDlab).lineChanged);
    uartWrite(u, uartDll, 96);
    uartWrite(u, uartDlm, 1);
    EXPECT_EQ(uartRead(u, uartDll), 96);
    EXPECT_EQ(uartRead(u, uartDlm), 1);
    EXPECT_EQ(u.receiver.size(), 1u);  // DLL read no byte
    EXPECT_TRUE(uartWrite(u, uartLcr, 0x03).lineChanged);
    // DLM is the high byte: 1 * 256 + 96 = 352, which is 0x160.
    EXPECT_EQ(uartDivisor(u), 0x160);
    EXPECT_EQ(uartRead(u, uartIer), uartIerRdi);
    EXPECT_EQ(uartRead(u, uartRbr), 'A');
    EXPECT_EQ(uartRead(u, uartRbr), 0);  // empty
    uartWrite(u, uartIer, 0xFF);
    EXPECT_EQ(uartRead(u, uartIer), uartIerMask);  // IER has four bits
}

// IIR names the highest-priority interrupt that IER allows: line status, received data,
// transmitter empty, modem status.
TEST(UartModel, InterruptIdentificationFollowsPriorityAndIerMasking) {
    struct Case {
        const char* name;
        std::uint8_t ier;
        bool lineError, data, modemChange;
        std::uint8_t iir;
    };
    // uartIerThri is left out of these masks because the transmitter starts empty: its interrupt
    // would be due at once and hide the modem status.
    const Case cases[] = {
        {"nothing enabled", 0, true, true, true, uartIirNoInt},
        {"line status first", uartIerMask & ~uartIerThri, true, true, true, uartIirRlsi},
        {"data next", uartIerMask & ~uartIerThri, false, true, true, uartIirRdi},
        {"data masked", uartIerRlsi | uartIerMsi, false, true, true, uartIirMsi},
        {"modem status last", uartIerMsi | uartIerRdi, false, false, true, uartIirMsi},
        {"nothing due", uartIerMask & ~uartIerThri, false, false, false, uartIirNoInt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UartModel u = withFifos();
        // The causes come before the write to IER, so enabling an interrupt must bring up one that
        // is already due.
        if (c.lineError) uartLineError(u, uartLsrFe);
        if (c.data) uartReceive(u, 'x');
        if (c.modemChange) uartSetModemInputs(u, uartMsrDsr);
        uartWrite(u, uartIer, c.ier);
        EXPECT_EQ(uartRead(u, uartIir), c.iir | fifos);
        EXPECT_EQ(uartInterruptLine(u), false);  // OUT2 is off
        uartWrite(u, uartMcr, uartMcrOut2);
        // Reading IIR acknowledged none of these causes, so the request is still there once OUT2
        // lets it through.
        EXPECT_EQ(uartInterruptLine(u), c.iir != uartIirNoInt);
    }
}

TEST(UartModel, TheTransmitterEmptyInterruptIsAcknowledgedByReadingIir) {
    UartModel u = withFifos();
    uartWrite(u, uartIer, uartIerThri);
    EXPECT_EQ(uartRead(u, uartIir), uartIirThri | fifos);
    EXPECT_EQ(uartRead(u, uartIir), uartIirNoInt | fifos);
    // The write raises again the interrupt that the first IIR read acknowledged, and hands the
    // byte back for sending.
    const UartWriteEffect sent = uartWrite(u, uartThr, 'K');
    EXPECT_TRUE(sent.transmit);
    EXPECT_EQ(sent.byte, 'K');
    EXPECT_EQ(uartRead(u, uartIir), uartIirThri | fifos);  // empty again at once
    EXPECT_EQ(uartRead(u, uartLsr) & uartLsrIdle, uartLsrIdle);
}

TEST(UartModel, LineErrorsAndOverrunsAreLatchedUntilLsrIsRead) {
    UartModel u = withFifos();
    for (std::size_t i = 0; i < uartFifoSize; ++i) EXPECT_TRUE(uartReceive(u, 'a'));
    EXPECT_FALSE(uartReceive(u, 'b'));          // the seventeenth is lost
    uartLineError(u, uartLsrPe | uartLsrThre);  // only error bits are taken
    EXPECT_EQ(uartRead(u, uartLsr), uartLsrIdle | uartLsrDr | uartLsrOe | uartLsrPe);
    // DR follows the receiver's contents and survives the read, while OE and PE are gone.
    EXPECT_EQ(uartRead(u, uartLsr), uartLsrIdle | uartLsrDr);
    EXPECT_EQ(u.receiver.size(), uartFifoSize);

    // Without FIFOs the receiver holds one byte; switching them empties the receiver.
    uartWrite(u, uartFcr, 0);
    EXPECT_TRUE(u.receiver.empty());
    EXPECT_EQ(uartRead(u, uartIir) & uartIirFifos, 0);
    EXPECT_TRUE(uartReceive(u, 'c'));
    EXPECT_FALSE(uartReceive(u, 'd'));
    uartWrite(u, uartFcr, uartFcrEnableFifo | uartFcrClearRcvr);
    EXPECT_TRUE(u.receiver.empty());
}

TEST(UartModel, ModemStatusDeltasAreLatchedUntilMsrIsRead) {
    UartModel u;
    struct Step {
        std::uint8_t lines;
        std::uint8_t msr;
    };
    // The steps run on one model, so the deltas are against the row before. In the fourth, CTS
    // rises while DSR and DCD fall, which gives three deltas; RI counts when it falls, in the
    // third.
    const Step steps[] = {
        {uartMsrDsr, uartMsrDsr | uartMsrDdsr},
        {uartMsrDsr | uartMsrRi, uartMsrDsr | uartMsrRi},  // RI's leading edge: no delta
        {uartMsrDsr | uartMsrDcd, uartMsrDsr | uartMsrDcd | uartMsrTeri | uartMsrDdcd},
        {uartMsrCts, uartMsrCts | uartMsrDcts | uartMsrDdsr | uartMsrDdcd},
        {uartMsrCts, uartMsrCts},
    };
    for (const Step& s : steps) {
        uartSetModemInputs(u, s.lines);
        EXPECT_EQ(uartRead(u, uartMsr), s.msr) << int(s.lines);
    }
    // A pulse between two reads is still seen by its delta.
    uartSetModemInputs(u, uartMsrCts | uartMsrDsr);
    uartSetModemInputs(u, uartMsrCts);
    EXPECT_EQ(uartRead(u, uartMsr), uartMsrCts | uartMsrDdsr);
}

TEST(UartModel, LoopbackTurnsTheOutputsIntoInputsAndTxIntoRx) {
    UartModel u = withFifos();
    // The read after this clears the deltas of the first change, so those checked below come from
    // the loop alone.
    uartSetModemInputs(u, uartMsrCts | uartMsrDcd);
    (void)uartRead(u, uartMsr);
    uartWrite(u, uartMcr, uartMcrDtr | uartMcrRts | uartMcrOut2);
    EXPECT_TRUE(uartDtrOut(u));
    EXPECT_TRUE(uartRtsOut(u));
    uartWrite(u, uartIer, uartIerRdi);

    uartWrite(u, uartMcr, uartMcrLoop | uartMcrDtr | uartMcrOut1 | uartMcrOut2);
    EXPECT_FALSE(uartDtrOut(u));  // held inactive at the connector
    EXPECT_FALSE(uartRtsOut(u));
    // In the loop DTR returns as DSR, RTS as CTS, OUT1 as RI and OUT2 as DCD. Compared with the
    // real lines, DSR has risen and CTS fallen, hence two deltas; DCD stays up, and RI's rise sets
    // none.
    EXPECT_EQ(uartRead(u, uartMsr),
              uartMsrDsr | uartMsrRi | uartMsrDcd | uartMsrDdsr | uartMsrDcts);
    EXPECT_FALSE(uartWrite(u, uartThr, 'L').transmit);
    EXPECT_EQ(uartRead(u, uartIir), uartIirRdi | fifos);
    EXPECT_FALSE(uartInterruptLine(u));  // OUT2 no longer reaches the PC's gate
    EXPECT_EQ(uartRead(u, uartRbr), 'L');

    uartWrite(u, uartMcr, uartMcrDtr);
    // Leaving the loop counts as a change of the lines too: CTS rises, DSR falls, and RI falls,
    // which sets uartMsrTeri.
    EXPECT_EQ(uartRead(u, uartMsr),
              uartMsrCts | uartMsrDcd | uartMsrDcts | uartMsrDdsr | uartMsrTeri);
}

// The byte that request() delivers stays unread, so the UART keeps asking after an
// end-of-interrupt; a test can tell a line held back from one that has stopped asking.
class PcPortModelTest : public ::testing::Test {
  protected:
    // COM n's UART asks for its receive interrupt.
    void request(int n) {
        // The array is indexed by the COM number itself. Without OUT2 the request would not leave
        // the UART.
        UartModel& u = bus.com[n];
        uartWrite(u, uartIer, uartIerRdi);
        uartWrite(u, uartMcr, uartMcrOut2);
        uartReceive(u, 'x');
    }
    // On failure ASSERT_TRUE leaves only this helper; the calling test is marked failed but runs
    // on.
    void write(std::uint16_t port, std::uint8_t value) { ASSERT_TRUE(picWrite(bus, port, value)); }
    PcPortModel bus;
};

TEST_F(PcPortModelTest, TheMaskAndTheLineInServiceHoldAnInterruptBack) {
    request(1);                      // IRQ 4
    EXPECT_EQ(pendingIrq(bus), -1);  // every line masked
    // A set bit masks its line, so 0xFF without bit 4, 0xEF, opens IRQ 4 alone.
    write(picMasterCommand + picMaskOffset, static_cast<std::uint8_t>(~irqMaskBit(4)));
    std::uint8_t mask = 0;
    ASSERT_TRUE(picRead(bus, picMasterCommand + picMaskOffset, mask));
    EXPECT_EQ(mask, 0xEF);
    ASSERT_EQ(pendingIrq(bus), 4);

    acknowledgeIrq(bus, 4);
    EXPECT_EQ(pendingIrq(bus), -1);               // no second run before the end-of-interrupt
    write(picMasterCommand, picSpecificEoi + 3);  // another line's: no effect
    EXPECT_EQ(pendingIrq(bus), -1);
    write(picMasterCommand, picSpecificEoi + 4);
    EXPECT_EQ(pendingIrq(bus), 4);
    acknowledgeIrq(bus, 4);
    write(picMasterCommand, picNonSpecificEoi);
    EXPECT_EQ(pendingIrq(bus), 4);

    (void)uartRead(bus.com[1], uartRbr);
    EXPECT_EQ(pendingIrq(bus), -1);                      // the UART dropped its request
    EXPECT_FALSE(picRead(bus, picMasterCommand, mask));  // OCW2 is write-only
}

TEST_F(PcPortModelTest, PriorityDecidesBetweenLinesAndTheSetPriorityCommandTurnsIt) {
    write(picMasterCommand + picMaskOffset, 0);
    request(1);                                   // IRQ 4
    request(2);                                   // IRQ 3
    EXPECT_EQ(pendingIrq(bus), 3);                // IRQ 0 first: 3 before 4
    // The order now runs 4, 5, 6, 7, 0, 1, 2, 3.
    write(picMasterCommand, picSetPriority + 3);  // 3 lowest: 4 first
    EXPECT_EQ(pendingIrq(bus), 4);
    acknowledgeIrq(bus, 4);
    EXPECT_EQ(pendingIrq(bus), -1);  // 3 is below the line in service now
    // IRQ 4 is still in service, as no end-of-interrupt was sent; only the ranking changes.
    write(picMasterCommand, picPriorityIrq7Lowest);
    EXPECT_EQ(pendingIrq(bus), 3);  // and above it again: nested
}

TEST(PcPortModel, ComPortAddresses) {
    // A COM port covers eight addresses: 0x3FF is 0x3F8 + 7, still COM1, and 0x400 is past it. A
    // com of 0 means no COM port, and the offset is then not checked.
    const struct {
        std::uint16_t port;
        int com;
        std::uint16_t offset;
    } cases[] = {{0x3F8, 1, 0}, {0x3FF, 1, 7}, {0x2FE, 2, 6}, {0x3ED, 3, 5},
                 {0x2E8, 4, 0}, {0x400, 0, 0}, {0x21, 0, 0},  {0x379, 0, 0}};
    for (const auto& c : cases) {
        std::uint16_t offset = 0;
        EXPECT_EQ(comPortAt(c.port, offset), c.com) << c.port;
        if (c.com != 0) {
            EXPECT_EQ(offset, c.offset) << c.port;
        }
    }
}

}  // namespace
