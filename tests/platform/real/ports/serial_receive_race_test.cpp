// The serial driver's receive handler runs on the tty bus's receive thread while the program
// polls the key line, reads the ring and opens and closes the port. Bytes arrive at full speed
// through a pseudo-terminal. Built with -DZAM_TSAN=ON this shows any data race; in any build
// it shows that nothing hangs and the ring stays consistent. Every wait is for something that
// must happen, with a generous deadline, so a loaded single CPU only makes it slower.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "keyer/serial_port.h"
#include "platform/machine.h"
#include "platform/models/pc_serial_registers.h"
#include "platform/ports.h"
#include "platform/real/ports/tty_bus.h"

namespace {

// Ports and interrupts go to the tty bus, as on the real machine; nothing else is used.
class BusMachine : public Machine {
  public:
    void present(const ConsoleModel&) override {}
    bool keyAvailable() override { return false; }
    int readKey() override { return 27; }
    void setTone(int) override {}
    void delay(int) override {}
    void waitForInput(int) override {}
    TimeOfDay timeOfDay() override { return {}; }
    std::int64_t monotonicUs() override { return 0; }
    int mousePressCount() override { return 0; }
    MouseState mouseState() override { return {}; }
    void setMousePointerVisible(bool) override {}
    int printerStatus() override { return 0x30; }
    bool printLines(const std::vector<std::string>&) override { return false; }
    std::uint8_t portIn(std::uint16_t port) override { return ttyBusIn(port); }
    void portOut(std::uint16_t port, std::uint8_t value) override { ttyBusOut(port, value); }
    InterruptHandler interruptVector(int number) override { return ttyBusVector(number); }
    void setInterruptVector(int number, InterruptHandler handler) override {
        ttyBusSetVector(number, handler);
    }
    void setInterruptsEnabled(bool enabled) override { ttyBusSetInterruptsEnabled(enabled); }
    [[noreturn]] void exitProgram(int code) override { std::exit(code); }
};

constexpr auto deadline = std::chrono::seconds(30);
constexpr int storedPerOpen = serialBufferSize;  // a full ring before the port is closed

// The far side of the line: sends bytes as fast as the pseudo-terminal takes them, XON and
// XOFF among them, and reads whatever the driver sends back so that it never blocks. It
// sleeps in poll() while the line is full.
class FarSide {
  public:
    explicit FarSide(int master) : master_(master), thread_([this] { run(); }) {}
    ~FarSide() {
        stop_ = true;
        thread_.join();
    }
    long sent() const { return sent_; }

  private:
    void run() {
        std::uint8_t block[256];
        for (int i = 0; i < 256; ++i) block[i] = static_cast<std::uint8_t>(i);
        std::uint8_t echo[256];
        while (!stop_) {
            pollfd p{master_, POLLIN | POLLOUT, 0};
            if (poll(&p, 1, 10) <= 0) continue;
            if (p.revents & POLLOUT) {
                const ssize_t n = write(master_, block, sizeof block);
                if (n > 0) sent_ += n;
            }
            while (read(master_, echo, sizeof echo) > 0) {
            }
        }
    }
    int master_;
    std::atomic<bool> stop_ = false;
    std::atomic<long> sent_ = 0;
    std::thread thread_;
};

// What the program may look at while the handler runs: the modem lines and the shared flags
// at any time, the ring only with interrupts disabled. Polls at the keyer's pace (a sample a
// millisecond) until the handler has stored enough bytes of this open; false at the deadline.
bool pollLikeTheProgramUntilBytesArrive() {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        (void)serialDsr();
        (void)serialCts();
        const bool overflow = serialFlags.overflow.load();
        (void)serialFlags.lineStatusSeen.load();
        disableInterrupts();
        const SerialPort& p = serialPort;
        const int count = p.count;
        const int held = (p.head - p.tail + serialBufferSize) % serialBufferSize;
        enableInterrupts();
        EXPECT_GE(count, 0);
        EXPECT_LE(count, serialBufferSize);
        EXPECT_EQ(held, count % serialBufferSize);
        if (count >= storedPerOpen || overflow) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace

TEST(SerialReceiveRace, HandlerAndProgramShareTheDriverSafely) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string slave = ptsname(master);

    BusMachine bus;
    setMachine(&bus);
    resetSerialPort();
    ttyBusUseLineOps(realTtyLineOps());
    ttyBusConfigure({slave, "", "", ""});
    {
        FarSide far(master);
        for (const char* handshake : {"K", "H", "S", "K", "H", "S"}) {
            SCOPED_TRACE(handshake);
            serialOpen(1, 9600, 8, "K", 1, handshake);
            ASSERT_TRUE(serialPort.portOpen);
            EXPECT_TRUE(pollLikeTheProgramUntilBytesArrive());
            EXPECT_TRUE(serialFlags.lineStatusSeen & uartLsrDr);  // this open's handler ran
            serialClose();
            EXPECT_FALSE(serialPort.portOpen);
        }
        EXPECT_GT(far.sent(), 0);
    }
    ttyBusShutdown();
    setMachine(nullptr);
    close(master);
}
