/*
 * Tests a bus that turns reads and writes of UART and interrupt controller ports into operations
 * on tty devices. Most of the tests replace the device operations by a fake tty, program the
 * registers through openCom1AsTheDriverDoes() and compare what the fake recorded; the last ones
 * use the real operations on a pseudo-terminal or a plain file. Received bytes travel from the
 * device through the bus's receive thread to the installed handler, takeBytes(), which collects
 * them in handled. The fake's lock guards what the threads share there, and switching interrupts
 * off keeps the handler away from handled.
 */
#include "platform/real/tty_bus.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "keyer/uart_registers.h"

namespace {

constexpr std::uint16_t com1 = 0x3F8;
// In this port a set bit holds back its IRQ and a cleared bit lets it through.
constexpr std::uint16_t picMask = picMasterCommand + picMaskOffset;

// A tty that records what the bus does to it. Received bytes are handed over under a lock:
// the receive thread reads them.
struct FakeTty {
    // The operations take this lock themselves, and it is not recursive: a test must release it
    // before calling a bus function that may reach the tty.
    std::mutex lock;
    // Holds successful opens only; refused attempts leave no trace.
    std::vector<std::string> opened;
    bool openFails = false;
    std::vector<TtyLineSettings> lines;
    std::vector<TtyModemChange> modemChanges;
    int modemBits = 0;
    bool hasModemLines = true;
    std::deque<std::uint8_t> incoming;
    bool readFails = false;
    std::vector<std::uint8_t> written;
};
// The operations capture nothing and reach the current test's tty through this pointer, so it has
// to be set as long as the bus may call them.
FakeTty* fake = nullptr;

TtyLineOps fakeOps() {
    TtyLineOps ops;
    ops.open = [](const std::string& device) {
        std::lock_guard l(fake->lock);
        // rfind with position 0 tests for a prefix: "fake-com1" opens, "missing-com2" and an empty
        // name do not.
        if (fake->openFails || device.rfind("fake", 0) != 0) return -1;
        fake->opened.push_back(device);
        return 100 + static_cast<int>(fake->opened.size());
    };
    ops.close = [](int) {};
    ops.applyLine = [](int, const TtyLineSettings& line) {
        std::lock_guard l(fake->lock);
        fake->lines.push_back(line);
        return true;
    };
    ops.changeModem = [](int, const TtyModemChange& change) {
        std::lock_guard l(fake->lock);
        fake->modemChanges.push_back(change);
        return true;
    };
    ops.readModem = [](int, int& bits) {
        std::lock_guard l(fake->lock);
        bits = fake->modemBits;
        return fake->hasModemLines;
    };
    // Gives waiting bytes at once, up to size, 0 after a timeout without bytes, and -1 for a
    // device that fails.
    ops.read = [](int, std::uint8_t* buffer, std::size_t size, int timeoutMs) -> long {
        {
            std::lock_guard l(fake->lock);
            if (fake->readFails) return -1;
            std::size_t n = 0;
            while (n < size && !fake->incoming.empty()) {
                buffer[n++] = fake->incoming.front();
                fake->incoming.pop_front();
            }
            if (n > 0) return static_cast<long>(n);
        }
        // Sleeps after the inner block has released the lock; otherwise a test could not add bytes
        // or change the modem lines during the timeout.
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return 0;
    };
    ops.write = [](int, std::uint8_t c) {
        std::lock_guard l(fake->lock);
        fake->written.push_back(c);
    };
    return ops;
}

// The handler the tests install: takes every byte the UART holds, as the driver's does.
std::vector<std::uint8_t> handled;
int handlerRuns = 0;
void takeBytes() {
    ttyBusSetInterruptsEnabled(false);  // nothing inside a handler
    // Runs on the receive thread. Reading the data register takes one byte out, so the loop ends
    // when line status reports no more data.
    ++handlerRuns;
    while (ttyBusIn(com1 + uartLsr) & uartLsrDr) handled.push_back(ttyBusIn(com1 + uartRbr));
    ttyBusSetInterruptsEnabled(true);
}

// The handler cannot run while interrupts are off, so the vector's size is read undisturbed.
// Interrupts are on afterwards whatever they were before, so this must not be called where a test
// needs them off.
std::size_t handledCount() {
    ttyBusSetInterruptsEnabled(false);
    const std::size_t n = handled.size();
    ttyBusSetInterruptsEnabled(true);
    return n;
}

// Polls every millisecond and gives up after five seconds, so a lost byte fails the test instead
// of hanging it. More than n bytes also count as success.
bool waitForHandled(std::size_t n) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (handledCount() < n) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Programs COM1 as the serial driver's open does for the keyer and installs takeBytes.
void openCom1AsTheDriverDoes() {
    ASSERT_EQ(ttyBusIn(com1 + uartLsr), uartLsrIdle);
    // Interrupts stay off until both the vector and the mask are set, so the handler cannot run
    // half installed.
    ttyBusSetInterruptsEnabled(false);
    ttyBusSetVector(irqVector(4), takeBytes);
    // Clears the bit of IRQ 4 alone and leaves the other lines as they were.
    ttyBusOut(picMask, ttyBusIn(picMask) & ~irqMaskBit(4));
    ttyBusSetInterruptsEnabled(true);
    // 0x83 is 8 data bits, no parity, 1 stop bit plus the divisor latch bit. With that bit set the
    // next two writes reach the divisor: 115200 / 96 = 1200 baud.
    ttyBusOut(com1 + uartLcr, 0x83);
    ttyBusOut(com1 + uartDll, 96);
    ttyBusOut(com1 + uartDlm, 0);
    // Clearing the latch bit has to come before the interrupt enable write below, because that
    // register shares its address with the divisor's high byte.
    ttyBusOut(com1 + uartLcr, 0x03);
    ttyBusOut(com1 + uartFcr, 0x81);
    ttyBusOut(com1 + uartIer, uartIerRdi);
    // On a PC, OUT2 connects the UART's interrupt output to the IRQ line, so it is needed beside
    // DTR and RTS.
    ttyBusOut(com1 + uartMcr, uartMcrDtr | uartMcrRts | uartMcrOut2);
}

class TtyBusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fake = &tty;
        handled.clear();
        handlerRuns = 0;
        ttyBusUseLineOps(fakeOps());
        // The names are for COM1 to COM4: the second is refused by the fake's open and the fourth
        // is empty.
        ttyBusConfigure({"fake-com1", "missing-com2", "fake-com3", ""});
    }
    void TearDown() override {
        // The bus is shut down before the operations are exchanged and the pointer is cleared,
        // because the fake operations dereference it.
        ttyBusShutdown();
        ttyBusUseLineOps(realTtyLineOps());
        fake = nullptr;
    }
    FakeTty tty;
};

TEST(TtyLineMapping, LineControlAndDivisorBecomeLineSettings) {
    struct Case {
        std::uint8_t lcr;
        std::uint16_t divisor;
        TtyLineSettings line;
    };
    // The speed is 115200 / divisor: 12 gives 9600, and 1047 gives about 110.03, taken as 110. In
    // 0x1B the low bits 11 mean 8 data bits, bit 3 turns parity on and bit 4 makes it even; bit 5,
    // as in 0x2A and 0x39, makes it mark or space. Divisor 0 must yield speed 0, not a division by
    // zero.
    const Case cases[] = {
        {0x03, 96, {1200, 8, 'N', 1}},  {0x1B, 12, {9600, 8, 'E', 1}},
        {0x0C, 1047, {110, 5, 'O', 2}}, {0x07, 1, {115200, 8, 'N', 2}},
        {0x02, 384, {300, 7, 'N', 1}},  {0x2A, 6, {19200, 7, 'M', 1}},
        {0x39, 3, {38400, 6, 'S', 1}},  {0x03, 0, {0, 8, 'N', 1}},
        {0x03, 100, {1200, 8, 'N', 1}},  // 1152 baud: the nearest rate a tty has
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ttyLineSettings(c.lcr, c.divisor), c.line) << int(c.lcr) << " " << c.divisor;
    }
}

TEST(TtyLineMapping, ModemControlAndStatusBits) {
    // A change holds the lines to set, then the lines to clear. 0x09 is DTR with OUT2, so DTR is
    // set and RTS cleared; OUT2 has no tty line and appears in neither.
    const struct {
        std::uint8_t mcr;
        TtyModemChange change;
    } controls[] = {
        {0x0B, {TIOCM_DTR | TIOCM_RTS, 0}},
        {0x09, {TIOCM_DTR, TIOCM_RTS}},
        {0x02, {TIOCM_RTS, TIOCM_DTR}},
        {0x08, {0, TIOCM_DTR | TIOCM_RTS}},
    };
    for (const auto& c : controls) EXPECT_EQ(ttyModemChange(c.mcr), c.change) << int(c.mcr);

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

TEST_F(TtyBusTest, ADeviceThatCannotBeOpenedReadsAsNoUart) {
    // These are the bases of COM2, whose device is refused, and COM4, which has no device name.
    for (std::uint16_t base : {0x2F8, 0x2E8}) {
        SCOPED_TRACE(base);
        EXPECT_EQ(ttyBusIn(base + uartLsr), uartLsrNoDevice);
        EXPECT_EQ(ttyBusIn(base + uartMsr), uartLsrNoDevice);  // DSR bit set would be "down":
        ttyBusOut(base + uartMcr, 0x0B);                       // the keyer reads DSR only
        EXPECT_EQ(ttyBusIn(base + uartMcr), uartLsrNoDevice);  // while its port is open
    }
    EXPECT_TRUE(tty.opened.empty());
}

TEST_F(TtyBusTest, RegisterWritesBecomeLineSettingsAndModemLineCalls) {
    openCom1AsTheDriverDoes();
    ASSERT_EQ(tty.opened, std::vector<std::string>{"fake-com1"});
    EXPECT_EQ(tty.lines.front(), (TtyLineSettings{9600, 8, 'N', 1}));  // as found
    EXPECT_EQ(tty.lines.back(), (TtyLineSettings{1200, 8, 'N', 1}));
    EXPECT_EQ(tty.modemChanges.back(), (TtyModemChange{TIOCM_DTR | TIOCM_RTS, 0}));
    const auto linesBefore = tty.lines.size();
    ttyBusOut(com1 + uartLcr, 0x83);  // a divisor being written is no line setting yet
    EXPECT_EQ(tty.lines.size(), linesBefore);
    ttyBusOut(com1 + uartLcr, 0x03);

    // Reading back must return the last value written, or this read-modify-write would drop DTR
    // along with RTS.
    ttyBusOut(com1 + uartMcr, ttyBusIn(com1 + uartMcr) & ~uartMcrRts);
    EXPECT_EQ(tty.modemChanges.back(), (TtyModemChange{TIOCM_DTR, TIOCM_RTS}));

    ttyBusOut(com1 + uartThr, 'K');
    EXPECT_EQ(tty.written, std::vector<std::uint8_t>{'K'});
    EXPECT_EQ(ttyBusIn(com1 + uartLsr) & uartLsrTemt, uartLsrTemt);
}

TEST_F(TtyBusTest, ModemStatusComesFromTheLinesWithDeltas) {
    openCom1AsTheDriverDoes();
    struct Step {
        int tiocm;
        bool hasLines;
        std::uint8_t msr;
    };
    // The delta bits tell what changed since the previous read, so the order of the steps matters:
    // DSR held down a second time shows no delta, and its release together with CTS shows both
    // deltas without the state bits. The last step follows a state of 0 and therefore has no delta
    // either.
    const Step steps[] = {
        {TIOCM_DSR, true, uartMsrDsr | uartMsrDdsr},  // key down
        {TIOCM_DSR, true, uartMsrDsr},
        {TIOCM_DSR | TIOCM_CTS, true, uartMsrDsr | uartMsrCts | uartMsrDcts},
        {0, true, uartMsrDdsr | uartMsrDcts},
        {TIOCM_DSR, false, 0},  // a tty without modem lines: the key reads up
    };
    for (const Step& s : steps) {
        {
            std::lock_guard l(tty.lock);
            tty.modemBits = s.tiocm;
            tty.hasModemLines = s.hasLines;
        }
        EXPECT_EQ(ttyBusIn(com1 + uartMsr), s.msr) << s.tiocm;
    }
    // Loopback: the outputs come back as inputs, and no line is touched.
    const auto changes = tty.modemChanges.size();
    ttyBusOut(com1 + uartMcr, uartMcrLoop | uartMcrDtr);
    // The mask leaves the delta bits out. In loopback DTR comes back as DSR, so that is the only
    // state bit expected.
    EXPECT_EQ(ttyBusIn(com1 + uartMsr) & (uartMsrCts | uartMsrDsr | uartMsrRi | uartMsrDcd),
              uartMsrDsr);
    EXPECT_EQ(tty.modemChanges.size(), changes);
}

TEST_F(TtyBusTest, TheReceiveThreadRunsTheHandlerOnlyWhileInterruptsAreEnabled) {
    openCom1AsTheDriverDoes();
    {
        std::lock_guard l(tty.lock);
        tty.incoming = {'C', 'Q'};
    }
    ASSERT_TRUE(waitForHandled(2));
    EXPECT_EQ(handled, (std::vector<std::uint8_t>{'C', 'Q'}));

    ttyBusSetInterruptsEnabled(false);
    {
        std::lock_guard l(tty.lock);
        tty.incoming = {'D', 'E'};
    }
    // The run counter is compared here because handledCount() would switch interrupts on again.
    const int runs = handlerRuns;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(handlerRuns, runs);
    ttyBusSetInterruptsEnabled(true);
    // The bytes that came in meanwhile are not lost: enabling interrupts delivers them, in order,
    // behind the first two.
    ASSERT_TRUE(waitForHandled(4));
    EXPECT_EQ(handled, (std::vector<std::uint8_t>{'C', 'Q', 'D', 'E'}));
}

TEST_F(TtyBusTest, AMaskedLineOrIerOffRunsNoHandler) {
    openCom1AsTheDriverDoes();
    ttyBusOut(com1 + uartIer, 0);
    {
        std::lock_guard l(tty.lock);
        tty.incoming = {'x'};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(handledCount(), 0u);
    // With its interrupt disabled the UART reports none pending, although line status shows that
    // the byte is there.
    EXPECT_EQ(ttyBusIn(com1 + uartIir) & 0x0F, uartIirNoInt);
    EXPECT_EQ(ttyBusIn(com1 + uartLsr) & uartLsrDr, uartLsrDr);
    // The line is masked before the UART's interrupt is enabled, since the waiting byte would
    // otherwise run the handler at once. The UART then reports the interrupt as pending, yet
    // nothing may be delivered.
    ttyBusOut(picMask, 0xFF);
    ttyBusOut(com1 + uartIer, uartIerRdi);
    EXPECT_EQ(ttyBusIn(com1 + uartIir), uartIirRdi | uartIirFifos);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(handledCount(), 0u);
    // 0xEF has only bit 4 clear, which lets IRQ 4 through, and the held byte arrives.
    ttyBusOut(picMask, 0xEF);
    ASSERT_TRUE(waitForHandled(1));
}

TEST_F(TtyBusTest, AFailingDeviceIsClosedAndReadsAsNoUartUntilItOpensAgain) {
    openCom1AsTheDriverDoes();
    {
        std::lock_guard l(tty.lock);
        tty.readFails = true;
        // Opening fails too, so that the closed port cannot come back before the test has seen it
        // gone.
        tty.openFails = true;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ttyBusIn(com1 + uartMcr) != uartLsrNoDevice &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(ttyBusIn(com1 + uartLsr), uartLsrNoDevice);
    {
        std::lock_guard l(tty.lock);
        tty.readFails = false;
        tty.openFails = false;
    }
    EXPECT_EQ(ttyBusIn(com1 + uartLsr), uartLsrIdle);
    // Two successful opens: the first one and the one after the failure. Attempts refused in
    // between are not recorded.
    EXPECT_EQ(tty.opened.size(), 2u);
}

// The real operations on a pseudo-terminal: termios works, modem lines do not exist.
class PtyBusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        // The slave side can be opened only after grantpt and unlockpt.
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        // ptsname may return a static buffer, so the path is copied into the string.
        slavePath = ptsname(master);
        handled.clear();
        ttyBusUseLineOps(realTtyLineOps());
        ttyBusConfigure({slavePath, "/nonexistent/ttyZAM", "", ""});
    }
    void TearDown() override {
        ttyBusShutdown();
        close(master);
    }
    int master = -1;
    std::string slavePath;
};

TEST_F(PtyBusTest, TheLineFollowsTheRegistersAndBytesReachTheHandler) {
    EXPECT_EQ(ttyBusIn(0x2F8 + uartLsr), uartLsrNoDevice);
    openCom1AsTheDriverDoes();
    ttyBusOut(com1 + uartLcr, 0x07 | uartLcrDlab);  // 8 bits, 2 stop bits
    // Only this write, with the latch bit clear, makes the two stop bits take effect; the divisor
    // is still 96.
    ttyBusOut(com1 + uartLcr, 0x07);

    // A pseudo-terminal keeps CS8 without parity whatever it is told (the kernel's pty driver
    // forces them); data bits and parity are checked through the seam above.
    const int slave = open(slavePath.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios t{};
    // Terminal attributes belong to the terminal, not to a descriptor, so this second descriptor
    // shows what the bus has set.
    ASSERT_EQ(tcgetattr(slave, &t), 0);
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_TRUE(t.c_cflag & CLOCAL);
    EXPECT_FALSE(t.c_cflag & HUPCL);
    EXPECT_FALSE(t.c_lflag & ICANON);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B1200));
    close(slave);

    EXPECT_EQ(ttyBusIn(com1 + uartMsr), 0);  // no modem lines on a pty: the key reads up

    // What is written to the master arrives as received data on the slave that the bus holds open.
    // No newline is needed, since canonical mode is off.
    ASSERT_EQ(write(master, "73", 2), 2);
    ASSERT_TRUE(waitForHandled(2));
    EXPECT_EQ(handled, (std::vector<std::uint8_t>{'7', '3'}));

    ttyBusOut(com1 + uartThr, 'K');
    char c = 0;
    ASSERT_EQ(read(master, &c, 1), 1);
    EXPECT_EQ(c, 'K');
}

TEST_F(PtyBusTest, ARegularFileIsNoSerialDevice) {
    std::string path = (std::filesystem::temp_directory_path() / "zam-not-a-tty-XXXXXX").string();
    // The file exists and can be opened, so only its not being a terminal can make the bus refuse
    // it.
    const int fd = mkstemp(path.data());
    ASSERT_GE(fd, 0);
    close(fd);
    ttyBusConfigure({path, "", "", ""});
    EXPECT_EQ(ttyBusIn(com1 + uartLsr), uartLsrNoDevice);
    std::filesystem::remove(path);
}

}  // namespace
