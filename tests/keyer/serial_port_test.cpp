/*
 * Drives the serial port code against an emulated UART and interrupt controller and checks what it
 * leaves in the registers, the vector table and the receive ring. A test opens a port, pushes
 * bytes through the bus, which runs the installed handler while interrupts are enabled, and then
 * reads serialPort, serialFlags and the bus's record of transmitted bytes. The serial state is
 * shared by all tests, so the fixture closes the port after each one. The order inside a test
 * matters, because the flags and the ring carry over from step to step.
 */
#include "keyer/serial_port.h"

#include <algorithm>

#include "platform/models/pc_serial_registers.h"
#include "support/emulated_uart.h"
#include "support/program_fixture.h"

namespace {

// Does nothing; its address marks the vector that the close has to put back.
void previousHandler() {}

class SerialPortTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // COM1 as another program left it: 9600 baud, 7 data bits even parity 2 stop bits.
        UartModel& com1 = bus.com[1];
        // 0x1E is binary 11110: 10 for seven data bits, then one bit each for two stop bits,
        // parity on and even parity.
        com1.lcr = 0x1E;
        com1.mcr = 0x01;
        com1.ier = 0x02;
        // The divisor is 115200 / baud, so 12 stands for 9600.
        com1.dll = 12;
        com1.dlm = 0;
        // IRQ 4, the line of COM1, arrives at vector 8 + 4 = 0x0C.
        m.vectors[0x0C] = previousHandler;
    }
    void TearDown() override {
        // Runs also after tests that closed the port themselves, so a second close must do no
        // harm.
        serialClose();
        ProgramTest::TearDown();
    }

    void receive(int port, int bytes, std::uint8_t value = 'A') {
        for (int i = 0; i < bytes; ++i) bus.receive(port, value);
    }

    EmulatedPortBus bus{m};
};

// The values set by SetUp differ from those the open programs, so a register the close forgot
// would show. 1200 baud gives 115200 / 1200 = 96, and LCR 0x03 is eight data bits, no parity, one
// stop bit.
TEST_F(SerialPortTest, OpenProgramsTheKeyerLineAndCloseRestoresEverything) {
    serialOpen(1, 1200, 8, "K", 1, "H");

    const UartModel& com1 = bus.com[1];
    EXPECT_TRUE(serialPort.portOpen);
    EXPECT_EQ(serialPort.activePort, 1);
    EXPECT_EQ(uartDivisor(com1), 96);
    EXPECT_EQ(com1.lcr, 0x03);
    EXPECT_EQ(com1.ier, 0x01);
    // DTR (1), RTS (2) and OUT2 (8); on a PC the UART's interrupt reaches the controller only with
    // OUT2 set.
    EXPECT_EQ(com1.mcr, 0x0B);
    EXPECT_EQ(com1.fcr, 0x81);
    // A cleared mask bit enables its line: 0xB8 without bit 4 is 0xA8, and the other lines keep
    // their state.
    EXPECT_EQ(bus.model.pic[0].mask, 0xB8 & ~0x10);
    EXPECT_EQ(m.vectors[0x0C], serialRxIsrFlow);
    EXPECT_EQ(bus.picCommands[0].back(), 0xC1);
    EXPECT_TRUE(m.interruptsEnabled);

    serialClose();

    EXPECT_FALSE(serialPort.portOpen);
    // The port number outlives the close, because the modem line functions still use it.
    EXPECT_EQ(serialPort.activePort, 1);
    EXPECT_EQ(com1.lcr, 0x1E);
    EXPECT_EQ(com1.mcr, 0x01);
    EXPECT_EQ(com1.ier, 0x02);
    EXPECT_EQ(uartDivisor(com1), 12);
    EXPECT_EQ(bus.model.pic[0].mask, 0xB8);
    EXPECT_EQ(m.vectors[0x0C], previousHandler);
    EXPECT_EQ(bus.picCommands[0].back(), 0xC7);
    EXPECT_TRUE(m.interruptsEnabled);
}

// Letters count in either case. G adds 0x18 (even parity) and U adds 0x08 (odd) to the LCR; K, N
// and an empty string add nothing. For example 8 bits with "g" is 0x03 + 0x18 = 0x1B, and 7 bits
// with two stop bits is 0x02 + 0x04 = 0x06.
TEST_F(SerialPortTest, LineFormatAndHandshakeLetters) {
    struct Case {
        int port;
        double baud;
        int dataBits;
        const char* parity;
        int stopBits;
        const char* handshake;
        // COM1 and COM3 share IRQ 4 (vector 0x0C, mask bit 0x10), COM2 and COM4 share IRQ 3 (0x0B,
        // 0x08). The divisor is a whole number: 115200 / 110 = 1047.27 becomes 1047.
        int divisor, lcr, vector, maskBit;
        InterruptHandler handler;
        // The letter as a capital; "x" and an empty string are stored as 'K', which goes with the
        // handler without flow control.
        char storedHandshake;
    };
    const Case cases[] = {
        {1, 1200, 8, "g", 1, "x", 96, 0x1B, 0x0C, 0x10, serialRxIsr, 'K'},
        {1, 1200, 8, "u", 1, "h", 96, 0x0B, 0x0C, 0x10, serialRxIsrFlow, 'H'},
        {2, 9600, 7, "N", 2, "K", 12, 0x06, 0x0B, 0x08, serialRxIsr, 'K'},
        {3, 110, 5, "G", 1, "s", 1047, 0x18, 0x0C, 0x10, serialRxIsrFlow, 'S'},
        {4, 115200, 6, "", 2, "", 1, 0x05, 0x0B, 0x08, serialRxIsr, 'K'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "COM" << c.port << " " << c.baud << " " << c.parity << " " << c.handshake);
        // Taken anew for each case, so that the open may clear just the port's own bit and the
        // close must set it again.
        const std::uint8_t maskBefore = bus.model.pic[0].mask;
        serialOpen(c.port, c.baud, c.dataBits, c.parity, c.stopBits, c.handshake);
        ASSERT_TRUE(serialPort.portOpen);
        EXPECT_EQ(uartDivisor(bus.com[c.port]), c.divisor);
        EXPECT_EQ(bus.com[c.port].lcr, c.lcr);
        EXPECT_EQ(m.vectors[c.vector], c.handler);
        EXPECT_EQ(bus.model.pic[0].mask, maskBefore & ~c.maskBit);
        EXPECT_EQ(serialPort.handshake, c.storedHandshake);
        serialClose();
        EXPECT_EQ(bus.model.pic[0].mask, maskBefore);
    }
}

TEST_F(SerialPortTest, ASecondOpenWhileOpenChangesNothing) {
    serialOpen(1, 1200, 8, "K", 1, "H");
    // Counting the writes shows that the ignored open touched no register of either port.
    const auto writes = m.portWrites.size();
    serialOpen(2, 9600, 7, "G", 2, "K");
    EXPECT_EQ(m.portWrites.size(), writes);
    EXPECT_EQ(serialPort.activePort, 1);
}

TEST_F(SerialPortTest, APortThatFailsTheProbeStaysClosedAndIsNotTheActivePort) {
    // Makes 2 the active port first, so that a failed open of port 1 which still changed the
    // number would be noticed.
    serialOpen(2, 1200, 8, "K", 1, "H");
    serialClose();
    bus.present[1] = false;
    const auto writes = m.portWrites.size();

    serialOpen(1, 1200, 8, "K", 1, "H");

    EXPECT_FALSE(serialPort.portOpen);
    EXPECT_EQ(serialPort.activePort, 2);
    EXPECT_EQ(m.vectors[0x0C], previousHandler);
    EXPECT_EQ(m.portWrites.size(), writes);
    // The numbers just outside the valid ports 1 to 5.
    for (int port : {0, 6}) {
        serialOpen(port, 1200, 8, "K", 1, "H");
        EXPECT_FALSE(serialPort.portOpen) << "port " << port;
    }
    // Without a resident driver the fifth port is absent too.
    serialOpen(residentDriverPort, 1200, 8, "K", 1, "S");
    EXPECT_FALSE(serialPort.portOpen);
}

TEST_F(SerialPortTest, TheResidentDriverIsFoundByItsSignatureAndSendsWithAh3) {
    constexpr int driverVector = 0x7A;
    m.handlerCodeReader = [](int vector, int offset) -> std::uint8_t {
        // Other vectors and offsets read 0, so the search can match at this one vector alone.
        if (vector != driverVector || offset < 3 || offset > 6) return 0;
        return static_cast<std::uint8_t>("qK4v"[offset - 3]);  // compared in capitals
    };
    serialOpen(residentDriverPort, 1200, 8, "K", 1, "s");
    ASSERT_TRUE(serialPort.portOpen);
    EXPECT_EQ(serialPort.driverInterrupt, driverVector);
    EXPECT_TRUE(serialPort.xonXoffMode);
    // With the resident driver the open writes to no UART port.
    EXPECT_TRUE(m.portWrites.empty());

    serialSendChar('A');
    ASSERT_EQ(m.softwareInterrupts.size(), 1u);
    EXPECT_EQ(m.softwareInterrupts[0].first, driverVector);
    // AH holds function 3 and AL the character: 'A' is 0x41.
    EXPECT_EQ(m.softwareInterrupts[0].second.ax, 0x0341);
    serialFlags.txAllowed = false;
    serialSendChar('B');
    EXPECT_EQ(m.softwareInterrupts.size(), 1u);
    EXPECT_EQ(serialDsr(), 0);

    serialClose();
    EXPECT_FALSE(serialPort.portOpen);
    // Sending is allowed again, so that the closed port is the one thing left to hold back the
    // 'C'.
    serialFlags.txAllowed = true;
    serialDriverSend('C');  // nothing once closed
    EXPECT_EQ(m.softwareInterrupts.size(), 1u);
}

// The ring uses slots 1 to 4096. Head is the slot for the next byte and tail the oldest byte; they
// are equal in a full ring as well as in an empty one, so count has to tell the two apart.
TEST_F(SerialPortTest, TheRingKeepsTheNewest4096BytesAndEachByteIsAcknowledged) {
    serialOpen(1, 1200, 8, "K", 1, "K");
    for (int i = 1; i <= serialBufferSize; ++i) bus.receive(1, static_cast<std::uint8_t>(i));
    EXPECT_EQ(serialPort.count, 4096);
    EXPECT_FALSE(serialFlags.overflow);
    EXPECT_EQ(serialPort.head, 1);
    EXPECT_EQ(serialPort.tail, 1);

    bus.receive(1, 0xAB);  // the 4097th

    EXPECT_EQ(serialPort.count, 4096);
    EXPECT_TRUE(serialFlags.overflow);
    EXPECT_EQ(serialPort.rxBuffer[1], 0xAB);
    EXPECT_EQ(serialPort.head, 2);
    // The 4097th byte took the place of the oldest one in slot 1, so the oldest is now in slot 2.
    EXPECT_EQ(serialPort.tail, 2);
    EXPECT_EQ(bus.interruptsRun, 4097);
    EXPECT_EQ(bus.picCommands[0].back(), 0x60 + 4);  // specific EOI for IRQ 4
    EXPECT_EQ(serialFlags.lineStatusSeen & uartLsrDr, uartLsrDr);
}

TEST_F(SerialPortTest, LineErrorsAreOnlyAccumulatedAndTheByteIsStillStored) {
    serialOpen(1, 1200, 8, "K", 1, "K");
    uartLineError(bus.com[1], uartLsrFe | uartLsrBi);
    bus.receive(1, 0);
    // Compares three bits only, since LSR can show its transmitter bits at the same time.
    EXPECT_EQ(serialFlags.lineStatusSeen & (uartLsrFe | uartLsrBi | uartLsrDr),
              uartLsrFe | uartLsrBi | uartLsrDr);
    EXPECT_EQ(serialPort.count, 1);
    bus.receive(1, 'a');  // the next read of LSR shows no error; the OR keeps it
    EXPECT_EQ(serialPort.count, 2);
    EXPECT_TRUE(serialFlags.lineStatusSeen & uartLsrFe);
    serialClose();
    serialOpen(1, 1200, 8, "K", 1, "K");
    EXPECT_EQ(serialFlags.lineStatusSeen, 0);  // reset by the open
}

TEST_F(SerialPortTest, XonXoffAsksTheSenderToStopFromThe3840thStoredByteOn) {
    serialOpen(1, 1200, 8, "K", 1, "S");
    const auto& sent = bus.transmitted[1];
    // Opening with XON/XOFF first sends an XON, which releases a sender that was stopped earlier.
    ASSERT_EQ(sent, std::vector<std::uint8_t>{xonChar});

    // Stops at 3839 bytes, one short of the level; the level itself leaves 4096 - 3840 = 256 slots
    // for what the sender still has under way.
    receive(1, serialStopLevel - 1);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_TRUE(serialFlags.rxAllowed);

    receive(1, 1);  // the 3840th
    EXPECT_EQ(sent, (std::vector<std::uint8_t>{xonChar, xoffChar}));
    EXPECT_FALSE(serialFlags.rxAllowed);
    receive(1, 2);
    // One XOFF for each byte stored at or above the level: the 3840th, 3841st and 3842nd.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), xoffChar), 3);

    // A received XOFF stops our sending and is not stored; then nothing more goes out.
    bus.receive(1, xoffChar);
    EXPECT_FALSE(serialFlags.txAllowed);
    EXPECT_EQ(serialPort.count, serialStopLevel + 2);
    // This byte is stored, but its XOFF is held back because the other side has stopped us.
    receive(1, 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), xoffChar), 3);

    bus.receive(1, xonChar);
    EXPECT_TRUE(serialFlags.txAllowed);
    receive(1, 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), xoffChar), 4);
}

TEST_F(SerialPortTest, AUartThatVanishesWhileOpenDoesNotHangTheHandler) {
    serialOpen(1, 1200, 8, "K", 1, "K");
    bus.present[1] = false;  // every register now reads 0xFF, "data ready" included
    bus.receive(1, 'a');
    // Reaching this line proves that the handler left its read loop; the count below shows that no
    // 0xFF was stored as data.
    EXPECT_EQ(bus.interruptsRun, 1);
    EXPECT_EQ(serialPort.count, 0);
}

TEST_F(SerialPortTest, PassedFlowCharactersAreStored) {
    serialOpen(1, 1200, 8, "K", 1, "S");
    serialPort.passFlowChars = true;
    bus.receive(1, xoffChar);
    // Passing the characters on adds the storing; XOFF still stops our sending.
    EXPECT_FALSE(serialFlags.txAllowed);
    EXPECT_EQ(serialPort.count, 1);
    EXPECT_EQ(serialPort.rxBuffer[1], xoffChar);
}

TEST_F(SerialPortTest, RtsCtsDropsRtsWhenFullAndSendsOnlyWithCtsAndDsr) {
    serialOpen(1, 1200, 8, "K", 1, "H");
    receive(1, serialStopLevel - 1);
    EXPECT_EQ(bus.com[1].mcr & uartMcrRts, uartMcrRts);
    receive(1, 1);
    // RTS alone drops. OUT2 must stay set, or bytes still arriving would raise no interrupt.
    EXPECT_EQ(bus.com[1].mcr, uartMcrDtr | uartMcrOut2);
    EXPECT_FALSE(serialFlags.rxAllowed);

    struct Case {
        std::uint8_t modemInputs;
        bool sent;
    };
    // CTS or DSR alone is not enough. The last case also shows that txAllowed, false after the
    // three before it, recovers by itself at the next send.
    for (const Case c : {Case{0, false}, Case{uartMsrCts, false}, Case{uartMsrDsr, false},
                         Case{uartMsrCts | uartMsrDsr, true}}) {
        bus.transmitted[1].clear();
        bus.modemInputs[1] = c.modemInputs;
        serialSendChar('x');
        EXPECT_EQ(bus.transmitted[1].size(), c.sent ? 1u : 0u) << int(c.modemInputs);
        EXPECT_EQ(serialFlags.txAllowed, c.sent);
    }
}

TEST_F(SerialPortTest, ModemLinesOfTheActivePortAlsoAfterTheClose) {
    // Without an active port the reads give 0 and the two setters below write nothing.
    EXPECT_EQ(serialDsr(), 0);  // before any open
    serialSetDtr();
    serialClearRts();
    EXPECT_TRUE(m.portWrites.empty());

    serialOpen(1, 1200, 8, "K", 1, "H");
    bus.modemInputs[1] = uartMsrCts | uartMsrDsr;
    // The result is the bit in its place in the modem status register, not 1.
    EXPECT_EQ(serialCts(), uartMsrCts);
    EXPECT_EQ(serialDsr(), uartMsrDsr);
    serialClearRts();
    EXPECT_EQ(bus.com[1].mcr, uartMcrDtr | uartMcrOut2);
    serialClose();
    EXPECT_EQ(serialDsr(), uartMsrDsr);
}

TEST_F(SerialPortTest, NoHandlerRunsWhileInterruptsAreDisabledOrAfterTheClose) {
    serialOpen(1, 1200, 8, "K", 1, "K");
    m.interruptsEnabled = false;
    bus.receive(1, 'a');
    EXPECT_EQ(serialPort.count, 0);
    m.interruptsEnabled = true;
    bus.receive(1, 'b');  // the handler takes everything the FIFO holds
    // The 'a' waited in the FIFO, and the interrupt of the 'b' fetched both.
    EXPECT_EQ(serialPort.count, 2);
    serialClose();
    bus.receive(1, 'c');
    EXPECT_EQ(serialPort.count, 2);
}

}  // namespace
