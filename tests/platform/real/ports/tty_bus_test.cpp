#include "platform/real/ports/tty_bus.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/models/pc_serial_registers.h"
#include "support/processes.h"

namespace {

constexpr std::uint16_t com1 = 0x3F8;
constexpr std::uint16_t picMask = picMasterCommand + picMaskOffset;

// A tty that records what the bus does to it. Received bytes are handed over under a lock:
// the receive thread reads them.
struct FakeTty {
    std::mutex lock;
    std::vector<std::string> opened;
    int closed = 0;
    int openError = 0;  // non-zero: every open fails so
    std::vector<TtyLineSettings> lines;
    std::vector<TtyModemChange> modemChanges;
    int modemBits = 0;
    TtyModemRead modemRead = TtyModemRead::ok;
    std::deque<std::uint8_t> incoming;
    bool readFails = false;
    std::vector<std::uint8_t> written;
    std::vector<std::string> logged;
    // The modem-line watch: blocks until a byte comes on the pipe (a change) or a signal.
    std::atomic<TtyModemWait> watchAnswer = TtyModemWait::changed;  // else at once
    int changePipe[2] = {-1, -1};
    std::atomic<int> watching = 0;
    std::atomic<int> closedWhileWatching = 0;
};
FakeTty* fake = nullptr;

TtyModemWait fakeAwaitModemChange(int) {
    if (fake->watchAnswer != TtyModemWait::changed) return fake->watchAnswer;
    ++fake->watching;
    pollfd p{fake->changePipe[0], POLLIN, 0};
    const int ready = poll(&p, 1, -1);
    --fake->watching;
    if (ready <= 0) return TtyModemWait::interrupted;
    char c = 0;
    (void)!read(fake->changePipe[0], &c, 1);
    return TtyModemWait::changed;
}

TtyLineOps fakeOps() {
    TtyLineOps ops;
    ops.open = [](const std::string& device) -> TtyOpenResult {
        std::lock_guard l(fake->lock);
        if (fake->openError != 0) return {-1, fake->openError};
        if (device.rfind("fake", 0) != 0) return {-1, ENOENT};
        fake->opened.push_back(device);
        return {100 + static_cast<int>(fake->opened.size()), 0};
    };
    ops.close = [](int) {
        std::lock_guard l(fake->lock);
        ++fake->closed;
        if (fake->watching > 0) ++fake->closedWhileWatching;
    };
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
        return fake->modemRead;
    };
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
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return 0;
    };
    // The fake's bytes come without a descriptor: it looks again every millisecond.
    ops.awaitInput = [](const std::vector<int>&, int wakeFd, int) {
        pollfd p{wakeFd, POLLIN, 0};
        (void)poll(&p, 1, 1);
    };
    ops.awaitModemChange = fakeAwaitModemChange;
    ops.write = [](int, std::uint8_t c) {
        std::lock_guard l(fake->lock);
        fake->written.push_back(c);
    };
    ops.log = [](std::string_view line) {
        std::lock_guard l(fake->lock);
        fake->logged.emplace_back(line);
    };
    return ops;
}

// The handler the tests install: takes every byte the UART holds and ends the interrupt, as
// the driver's does.
std::vector<std::uint8_t> handled;
int handlerRuns = 0;
void takeBytes() {
    ttyBusSetInterruptsEnabled(false);  // nothing inside a handler
    ++handlerRuns;
    while (ttyBusIn(com1 + uartLsr) & uartLsrDr) handled.push_back(ttyBusIn(com1 + uartRbr));
    ttyBusOut(picMasterCommand, picSpecificEoi + 4);
    ttyBusSetInterruptsEnabled(true);
}

std::size_t handledCount() {
    ttyBusSetInterruptsEnabled(false);
    const std::size_t n = handled.size();
    ttyBusSetInterruptsEnabled(true);
    return n;
}

constexpr int waitMs = 5000, waitStepMs = 1;

bool waitForHandled(std::size_t n) {
    return waitUntil([n] { return handledCount() >= n; }, waitMs, waitStepMs);
}

// Programs COM1 as the serial driver's open does for the keyer and installs takeBytes.
void openCom1AsTheDriverDoes() {
    ASSERT_EQ(ttyBusIn(com1 + uartLsr), uartLsrIdle);
    ttyBusSetInterruptsEnabled(false);
    ttyBusSetVector(irqVector(4), takeBytes);
    ttyBusOut(picMask, ttyBusIn(picMask) & ~irqMaskBit(4));
    ttyBusSetInterruptsEnabled(true);
    ttyBusOut(com1 + uartLcr, 0x83);
    ttyBusOut(com1 + uartDll, 96);
    ttyBusOut(com1 + uartDlm, 0);
    ttyBusOut(com1 + uartLcr, 0x03);
    ttyBusOut(com1 + uartFcr, 0x81);
    ttyBusOut(com1 + uartIer, uartIerRdi);
    ttyBusOut(com1 + uartMcr, uartMcrDtr | uartMcrRts | uartMcrOut2);
}

// The driver's close: interrupts off at the UART, the line masked again, the registers back.
void closeCom1AsTheDriverDoes() {
    ttyBusOut(com1 + uartIer, 0);
    ttyBusOut(com1 + uartMcr, 0);
    ttyBusSetInterruptsEnabled(false);
    ttyBusOut(picMask, ttyBusIn(picMask) | irqMaskBit(4));
    ttyBusSetVector(irqVector(4), nullptr);
    ttyBusOut(com1 + uartLcr, 0x83);
    ttyBusOut(com1 + uartDll, 12);
    ttyBusOut(com1 + uartDlm, 0);
    ttyBusOut(com1 + uartLcr, 0x03);
    ttyBusSetInterruptsEnabled(true);
    ttyBusOut(com1 + uartMcr, 0);
}

class TtyBusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fake = &tty;
        ASSERT_EQ(pipe2(tty.changePipe, O_CLOEXEC | O_NONBLOCK), 0);
        ttyBusTakeKeyLineWake();  // what an earlier test left
        handled.clear();
        handlerRuns = 0;
        ttyBusUseLineOps(fakeOps());
        ttyBusConfigure({"fake-com1", "missing-com2", "fake-com3", ""});
    }
    void TearDown() override {
        ttyBusShutdown();
        ttyBusUseLineOps(realTtyLineOps());
        fake = nullptr;
        for (int fd : tty.changePipe) close(fd);
    }
    FakeTty tty;
};

void setModemBits(int bits) {
    std::lock_guard l(fake->lock);
    fake->modemBits = bits;
}

void reportModemChange() {
    ASSERT_EQ(write(fake->changePipe[1], "c", 1), 1);
}

// Waits for a wake-up of the program and takes it.
bool keyLineWakeArrives() {
    pollfd p{ttyBusKeyLineWakeFd(), POLLIN, 0};
    const bool arrived = poll(&p, 1, waitMs) == 1;
    ttyBusTakeKeyLineWake();
    return arrived;
}

bool keyLineWakeWaiting() {
    pollfd p{ttyBusKeyLineWakeFd(), POLLIN, 0};
    return poll(&p, 1, 0) == 1;
}

std::uint8_t sampleKeyLines() {
    return ttyBusIn(com1 + uartMsr);
}

TEST_F(TtyBusTest, ADeviceThatCannotBeOpenedReadsAsNoUartAndSaysWhy) {
    struct Case {
        std::uint16_t base;
        int comPort;
        std::string problem;
    };
    const Case cases[] = {
        {0x2F8, 2, "missing-com2: no such device"},
        {0x2E8, 4, "COM4: no device set (ZAM_MORSE_COM4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        EXPECT_EQ(ttyBusIn(c.base + uartLsr), uartLsrNoDevice);
        EXPECT_EQ(ttyBusIn(c.base + uartMsr), uartLsrNoDevice);  // DSR bit set would be "down":
        ttyBusOut(c.base + uartMcr, 0x0B);                       // the keyer reads DSR only
        EXPECT_EQ(ttyBusIn(c.base + uartMcr), uartLsrNoDevice);  // while its port is open
        EXPECT_EQ(ttyBusProblem(c.comPort), c.problem);
        ASSERT_FALSE(tty.logged.empty());
        EXPECT_EQ(tty.logged.back(), "COM" + std::to_string(c.comPort) + " " + c.problem);
    }
    EXPECT_TRUE(tty.opened.empty());
    EXPECT_EQ(ttyBusProblem(1), "");  // not tried yet

    tty.openError = EACCES;
    EXPECT_EQ(ttyBusIn(com1 + uartLsr), uartLsrNoDevice);
    EXPECT_EQ(ttyBusProblem(1), "fake-com1: permission denied: is your user in group dialout?");
    tty.openError = 0;
    EXPECT_EQ(ttyBusIn(com1 + uartLsr), uartLsrIdle);  // the next probe tries again
    EXPECT_EQ(ttyBusProblem(1), "");

    // A long name keeps its end on the screen and is logged whole.
    const std::string longName = "fake/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    ttyBusConfigure({"", "", longName, ""});
    tty.openError = EACCES;
    EXPECT_EQ(ttyBusIn(0x3E8 + uartLsr), uartLsrNoDevice);
    EXPECT_EQ(ttyBusProblem(3), "...if00-port0: permission denied: is your user in group dialout?");
    EXPECT_EQ(tty.logged.back(),
              "COM3 " + longName + ": permission denied: is your user in group dialout?");
}

TEST_F(TtyBusTest, RegisterWritesBecomeLineSettingsAndModemLineCalls) {
    openCom1AsTheDriverDoes();
    ASSERT_EQ(tty.opened, std::vector<std::string>{"fake-com1"});
    EXPECT_EQ(tty.lines.back(), (TtyLineSettings{1200, 8, 'N', 1}));
    EXPECT_EQ(tty.lines.size(), 1u);  // the probe left the line as it was found
    EXPECT_EQ(tty.modemChanges.back(), (TtyModemChange{TIOCM_DTR | TIOCM_RTS, 0}));
    ttyBusOut(com1 + uartLcr, 0x83);  // a divisor being written is no line setting yet
    EXPECT_EQ(tty.lines.size(), 1u);
    ttyBusOut(com1 + uartLcr, 0x03);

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
        TtyModemRead read;
        std::uint8_t msr;
    };
    const Step steps[] = {
        {TIOCM_DSR, TtyModemRead::ok, uartMsrDsr | uartMsrDdsr},  // key down
        {TIOCM_DSR, TtyModemRead::ok, uartMsrDsr},
        {TIOCM_DSR | TIOCM_CTS, TtyModemRead::ok, uartMsrDsr | uartMsrCts | uartMsrDcts},
        {0, TtyModemRead::ok, uartMsrDdsr | uartMsrDcts},
        {TIOCM_DSR, TtyModemRead::noLines, 0},  // a tty without modem lines: the key reads up
    };
    for (const Step& s : steps) {
        {
            std::lock_guard l(tty.lock);
            tty.modemBits = s.tiocm;
            tty.modemRead = s.read;
        }
        EXPECT_EQ(ttyBusIn(com1 + uartMsr), s.msr) << s.tiocm;
    }
    // Loopback: the outputs come back as inputs and are held inactive at the connector.
    ttyBusOut(com1 + uartMcr, uartMcrLoop | uartMcrDtr);
    EXPECT_EQ(ttyBusIn(com1 + uartMsr) & uartMsrLines, uartMsrDsr);
    EXPECT_EQ(tty.modemChanges.back(), (TtyModemChange{0, TIOCM_DTR | TIOCM_RTS}));
}

TEST_F(TtyBusTest, TheDeviceIsHeldUntilTheDriverGivesUpThePortAndThenTriedAgain) {
    openCom1AsTheDriverDoes();
    closeCom1AsTheDriverDoes();
    EXPECT_EQ(tty.closed, 1);  // at the last step only: the drain's probes still had it
    EXPECT_EQ(ttyBusIn(com1 + uartMsr) & uartMsrLines, 0);  // no device, no lines: key up
    EXPECT_EQ(ttyBusIn(com1 + uartLcr), 0x03);              // the registers still answer

    openCom1AsTheDriverDoes();
    EXPECT_EQ(tty.opened.size(), 2u);
    ttyBusShutdown();
    EXPECT_EQ(tty.closed, 2);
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
    const int runs = handlerRuns;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(handlerRuns, runs);
    ttyBusSetInterruptsEnabled(true);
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
    EXPECT_EQ(ttyBusIn(com1 + uartIir) & 0x0F, uartIirNoInt);
    EXPECT_EQ(ttyBusIn(com1 + uartLsr) & uartLsrDr, uartLsrDr);
    ttyBusOut(picMask, 0xFF);
    ttyBusOut(com1 + uartIer, uartIerRdi);
    EXPECT_EQ(ttyBusIn(com1 + uartIir), uartIirRdi | uartIirFifos);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(handledCount(), 0u);
    ttyBusOut(picMask, 0xEF);
    ASSERT_TRUE(waitForHandled(1));
}

TEST_F(TtyBusTest, AVanishedDeviceReadsKeyUpOnceLoggedAndTheNextProbeTriesAgain) {
    struct Case {
        const char* how;
        bool readFails;
        TtyModemRead modemRead;
    };
    const Case cases[] = {
        {"reads fail (a hang-up)", true, TtyModemRead::ok},
        {"modem lines fail (unplugged)", false, TtyModemRead::failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ttyBusConfigure({"fake-com1", "", "", ""});
        tty.logged.clear();
        tty.opened.clear();
        openCom1AsTheDriverDoes();
        {
            std::lock_guard l(tty.lock);
            tty.modemBits = TIOCM_DSR;  // the key held down as the device goes
        }
        ASSERT_EQ(ttyBusIn(com1 + uartMsr) & uartMsrDsr, uartMsrDsr);
        {
            std::lock_guard l(tty.lock);
            tty.readFails = c.readFails;
            tty.modemRead = c.modemRead;
            tty.openError = ENODEV;
        }
        ASSERT_TRUE(waitUntil([] { return (ttyBusIn(com1 + uartMsr) & uartMsrDsr) == 0; }, waitMs,
                              waitStepMs));
        EXPECT_EQ(ttyBusIn(com1 + uartMcr), 0x0B);  // the UART still answers the program
        EXPECT_EQ(ttyBusIn(com1 + uartMsr) & uartMsrDsr, 0);
        {
            std::lock_guard l(tty.lock);
            ASSERT_EQ(tty.logged.size(), 1u);
            EXPECT_EQ(tty.logged[0],
                      "COM1 fake-com1: the device hung up or went away; the key reads up until "
                      "the port is opened again");
        }
        EXPECT_NE(ttyBusProblem(1), "");

        EXPECT_EQ(ttyBusIn(com1 + uartLsr), uartLsrNoDevice);  // the next probe, still gone
        {
            std::lock_guard l(tty.lock);
            tty.readFails = false;
            tty.modemRead = TtyModemRead::ok;
            tty.openError = 0;
        }
        EXPECT_EQ(ttyBusIn(com1 + uartLsr), uartLsrIdle);  // and back
        EXPECT_EQ(tty.opened.size(), 2u);
    }
}

// The real operations on a pseudo-terminal: termios works, modem lines do not exist.
class PtyBusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        slavePath = ptsname(master);
        handled.clear();
        TtyLineOps ops = realTtyLineOps();
        ops.log = [this](std::string_view line) { logged.emplace_back(line); };
        ttyBusUseLineOps(ops);
        ttyBusConfigure({slavePath, "/nonexistent/ttyZAM", "", ""});
    }
    void TearDown() override {
        ttyBusShutdown();
        ttyBusUseLineOps(realTtyLineOps());
        if (master >= 0) close(master);
    }
    int master = -1;
    std::string slavePath;
    std::vector<std::string> logged;  // written under the bus lock (ttyBusProblem syncs)
};

termios modesOf(const std::string& path) {
    termios t{};
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd >= 0) {
        tcgetattr(fd, &t);
        close(fd);
    }
    return t;
}

TEST_F(PtyBusTest, TheLineFollowsTheRegistersAndBytesReachTheHandler) {
    EXPECT_EQ(ttyBusIn(0x2F8 + uartLsr), uartLsrNoDevice);
    openCom1AsTheDriverDoes();
    ttyBusOut(com1 + uartLcr, 0x07 | uartLcrDlab);  // 8 bits, 2 stop bits
    ttyBusOut(com1 + uartLcr, 0x07);

    // A pseudo-terminal keeps CS8 without parity whatever it is told (the kernel's pty driver
    // forces them); data bits and parity are checked through the seam above.
    const int slave = open(slavePath.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios t{};
    ASSERT_EQ(tcgetattr(slave, &t), 0);
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_TRUE(t.c_cflag & CLOCAL);
    EXPECT_FALSE(t.c_cflag & HUPCL);
    EXPECT_FALSE(t.c_lflag & ICANON);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B1200));
    close(slave);

    EXPECT_EQ(ttyBusIn(com1 + uartMsr), 0);  // no modem lines on a pty: the key reads up

    ASSERT_EQ(write(master, "73", 2), 2);
    ASSERT_TRUE(waitForHandled(2));
    EXPECT_EQ(handled, (std::vector<std::uint8_t>{'7', '3'}));

    ttyBusOut(com1 + uartThr, 'K');
    char c = 0;
    ASSERT_EQ(read(master, &c, 1), 1);
    EXPECT_EQ(c, 'K');
}

TEST_F(PtyBusTest, TheLineIsAsFoundAgainAfterTheRunAndAtShutdown) {
    for (const bool driverCloses : {true, false}) {
        SCOPED_TRACE(driverCloses ? "close" : "shutdown");
        ttyBusConfigure({slavePath, "", "", ""});
        {
            // A console line: 38400 baud, echo, line editing.
            const int fd = open(slavePath.c_str(), O_RDWR | O_NOCTTY);
            ASSERT_GE(fd, 0);
            termios t{};
            ASSERT_EQ(tcgetattr(fd, &t), 0);
            cfsetspeed(&t, B38400);
            t.c_lflag |= ECHO | ICANON;
            ASSERT_EQ(tcsetattr(fd, TCSANOW, &t), 0);
            close(fd);
        }
        openCom1AsTheDriverDoes();
        termios during = modesOf(slavePath);
        EXPECT_EQ(cfgetospeed(&during), static_cast<speed_t>(B1200));
        EXPECT_FALSE(during.c_lflag & ECHO);

        if (driverCloses) {
            closeCom1AsTheDriverDoes();
        } else {
            ttyBusShutdown();
        }
        termios after = modesOf(slavePath);
        EXPECT_EQ(cfgetospeed(&after), static_cast<speed_t>(B38400));
        EXPECT_TRUE(after.c_lflag & ECHO);
        EXPECT_TRUE(after.c_lflag & ICANON);
    }
}

TEST_F(PtyBusTest, AClosedOtherEndReadsKeyUpAndIsLoggedOnce) {
    openCom1AsTheDriverDoes();
    close(master);
    master = -1;
    ASSERT_TRUE(waitUntil([] { return ttyBusProblem(1) != ""; }, waitMs, waitStepMs));
    EXPECT_EQ(ttyBusIn(com1 + uartMsr) & uartMsrDsr, 0);  // not 0xFF: the key is up
    EXPECT_EQ(ttyBusIn(com1 + uartMcr), uartMcrDtr | uartMcrRts | uartMcrOut2);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "COM1 " + slavePath +
                             ": the device hung up or went away; the key reads up until the "
                             "port is opened again");
}

TEST_F(PtyBusTest, WhatIsNoKeyPortIsRefusedWithTheReason) {
    std::string file = (std::filesystem::temp_directory_path() / "zam-not-a-tty-XXXXXX").string();
    const int fd = mkstemp(file.data());
    ASSERT_GE(fd, 0);
    close(fd);
    // The program's own terminal: a pseudo-terminal standing in as its standard error.
    const int ownMaster = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(ownMaster, 0);
    ASSERT_EQ(grantpt(ownMaster), 0);
    ASSERT_EQ(unlockpt(ownMaster), 0);
    const std::string own = ptsname(ownMaster);
    const int ownSlave = open(own.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(ownSlave, 0);
    const int savedStderr = dup(STDERR_FILENO);
    dup2(ownSlave, STDERR_FILENO);

    ttyBusConfigure({file, own, "/nonexistent/ttyZAM", slavePath});
    const std::uint8_t lsr[] = {ttyBusIn(0x3F8 + uartLsr), ttyBusIn(0x2F8 + uartLsr),
                                ttyBusIn(0x3E8 + uartLsr), ttyBusIn(0x2E8 + uartLsr)};

    dup2(savedStderr, STDERR_FILENO);
    close(savedStderr);
    close(ownSlave);
    close(ownMaster);
    std::filesystem::remove(file);

    EXPECT_EQ(lsr[0], uartLsrNoDevice);
    // A long path (a long TMPDIR) is shown by its end, the file's own name always.
    const std::string notSerial = ttyBusProblem(1);
    const std::string whole = file + ": not a serial line";
    EXPECT_TRUE(notSerial == whole ||
                (notSerial.starts_with("...") && whole.ends_with(notSerial.substr(3)) &&
                 notSerial.find("/" + std::filesystem::path(file).filename().string() + ":") !=
                     std::string::npos))
        << notSerial;
    EXPECT_EQ(lsr[1], uartLsrNoDevice);
    EXPECT_EQ(ttyBusProblem(2), own + ": the terminal the program runs in, not a key port");
    EXPECT_EQ(lsr[2], uartLsrNoDevice);
    EXPECT_EQ(ttyBusProblem(3), "/nonexistent/ttyZAM: no such device");
    EXPECT_EQ(lsr[3], uartLsrIdle);
    EXPECT_EQ(ttyBusProblem(4), "");
    EXPECT_EQ(logged.size(), 3u);
}

TEST_F(TtyBusTest, ModemLinesWakeTheProgramOnceTheirWatchReportedAChangeTheSamplesSaw) {
    openCom1AsTheDriverDoes();
    sampleKeyLines();
    EXPECT_EQ(ttyBusKeyLineWake(), KeyLineWake::unproven);  // waited for in short steps

    setModemBits(TIOCM_DSR);  // key down, reported by the driver, then sampled
    reportModemChange();
    ASSERT_TRUE(keyLineWakeArrives());
    EXPECT_EQ(sampleKeyLines() & uartMsrDsr, uartMsrDsr);
    EXPECT_EQ(ttyBusKeyLineWake(), KeyLineWake::proven);
    EXPECT_FALSE(keyLineWakeWaiting());

    // While sampled every millisecond the samples may see a change before its report.
    setModemBits(0);
    sampleKeyLines();
    reportModemChange();
    ASSERT_TRUE(keyLineWakeArrives());
    sampleKeyLines();
    EXPECT_EQ(ttyBusKeyLineWake(), KeyLineWake::proven);
    EXPECT_TRUE(tty.logged.empty());

    closeCom1AsTheDriverDoes();
    EXPECT_EQ(ttyBusKeyLineWake(), KeyLineWake::none);  // nothing held
    EXPECT_EQ(tty.closedWhileWatching, 0);
}

TEST_F(TtyBusTest, AWatchThatMissesAChangeOrCannotWatchLeavesTheKeySampled) {
    // A driver that accepts the wait but never ends it: the change goes unreported.
    openCom1AsTheDriverDoes();
    sampleKeyLines();
    setModemBits(TIOCM_DSR);
    reportModemChange();  // proven first
    ASSERT_TRUE(keyLineWakeArrives());
    sampleKeyLines();
    ASSERT_EQ(ttyBusKeyLineWake(), KeyLineWake::proven);
    setModemBits(0);
    sampleKeyLines();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    sampleKeyLines();
    EXPECT_EQ(ttyBusKeyLineWake(), KeyLineWake::none);
    setModemBits(TIOCM_DSR);
    reportModemChange();  // given up for the rest of the hold
    sampleKeyLines();
    EXPECT_EQ(ttyBusKeyLineWake(), KeyLineWake::none);
    ASSERT_EQ(tty.logged.size(), 1u);
    EXPECT_EQ(tty.logged[0],
              "COM1 fake-com1: a change of the modem lines came without a wake-up; the key is "
              "sampled");
    closeCom1AsTheDriverDoes();

    // A driver without the wait, and a line without modem lines at all.
    struct Case {
        TtyModemWait answer;
        TtyModemRead lines;
        KeyLineWake wake;
        std::size_t loggedSoFar;
    };
    const Case cases[] = {
        {TtyModemWait::unsupported, TtyModemRead::ok, KeyLineWake::none, 2},
        {TtyModemWait::unsupported, TtyModemRead::noLines, KeyLineWake::proven, 2},  // nothing said
    };
    for (const Case& c : cases) {
        tty.watchAnswer = c.answer;
        tty.modemRead = c.lines;
        openCom1AsTheDriverDoes();
        ASSERT_TRUE(keyLineWakeArrives());  // the watch's end is reported too
        sampleKeyLines();
        EXPECT_EQ(ttyBusKeyLineWake(), c.wake);
        setModemBits(TIOCM_DSR);  // keyed on, sampled: said once, not again as a missed change
        sampleKeyLines();
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        sampleKeyLines();
        setModemBits(0);
        EXPECT_EQ(tty.logged.size(), c.loggedSoFar);
        closeCom1AsTheDriverDoes();
    }
    EXPECT_EQ(tty.logged[1],
              "COM1 fake-com1: the driver cannot wait for the modem lines; the key is sampled");

    // A change missed before any was reported: the short steps of the wait find it out.
    char unread[8];
    while (read(tty.changePipe[0], unread, sizeof unread) > 0) {
    }
    tty.watchAnswer = TtyModemWait::changed;
    tty.modemRead = TtyModemRead::ok;
    openCom1AsTheDriverDoes();
    sampleKeyLines();
    ASSERT_EQ(ttyBusKeyLineWake(), KeyLineWake::unproven);
    setModemBits(TIOCM_DSR);
    sampleKeyLines();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    sampleKeyLines();
    EXPECT_EQ(ttyBusKeyLineWake(), KeyLineWake::none);
    EXPECT_EQ(tty.logged.size(), 3u);
}

// The driver's wait ends only at a signal: one sent just before the thread entered it must
// not leave the close waiting, nor the descriptor closed under the wait.
TEST_F(TtyBusTest, AWatchWaitingInTheDriverIsStoppedBeforeTheDescriptorCloses) {
    for (int round = 0; round < 200; ++round) {
        openCom1AsTheDriverDoes();
        if (round % 2 == 0) reportModemChange();
        closeCom1AsTheDriverDoes();
    }
    EXPECT_EQ(tty.closed, 200);
    EXPECT_EQ(tty.closedWhileWatching, 0);
    EXPECT_EQ(tty.watching, 0);
}

TEST_F(PtyBusTest, APseudoTerminalHasNoLinesToWatchAndLetsTheProgramWait) {
    const int slave = open(slavePath.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    EXPECT_EQ(realTtyLineOps().awaitModemChange(slave), TtyModemWait::unsupported);
    close(slave);

    openCom1AsTheDriverDoes();
    EXPECT_EQ(ttyBusKeyLineWake(), KeyLineWake::none);  // not known before the first sample
    sampleKeyLines();
    EXPECT_EQ(ttyBusKeyLineWake(), KeyLineWake::proven);
    EXPECT_TRUE(logged.empty());
}

}  // namespace
