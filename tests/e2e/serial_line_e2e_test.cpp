// The hand key's serial line as a user meets it: a pseudo-terminal stands in for COM3 (the
// standard settings' key port). It has no modem lines, so the key on it reads up; the mouse
// keys instead.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/e2e_assertions.h"
#include "e2e/e2e_support.h"
#include "support/scratch_dir.h"

namespace {

constexpr int keyColumn = 40;
constexpr int keyRow = 12;

struct PseudoTerminal {
    PseudoTerminal() {
        // Close-on-exec: a tmux server started later must not keep the other end open.
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) slave = ptsname(master);
    }
    ~PseudoTerminal() { closeMaster(); }
    void closeMaster() {
        if (master >= 0) close(master);
        master = -1;
    }
    termios modes() const {
        termios t{};
        const int fd = open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd >= 0) {
            tcgetattr(fd, &t);
            close(fd);
        }
        return t;
    }
    // A console line: 38400 baud, echo, line editing.
    bool makeConsoleLine() const {
        const int fd = open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return false;
        termios t{};
        bool ok = tcgetattr(fd, &t) == 0;
        cfsetspeed(&t, B38400);
        t.c_lflag |= ECHO | ICANON;
        ok = ok && tcsetattr(fd, TCSANOW, &t) == 0;
        close(fd);
        return ok;
    }
    int master = -1;
    std::string slave;
};

bool isConsoleLine(const termios& t) {
    return cfgetospeed(&t) == B38400 && (t.c_lflag & ECHO) && (t.c_lflag & ICANON);
}

void startRun(Terminal& t) {
    t.key("B");
    ASSERT_TRUE(t.waitForGone("DECODE THE KEYER")) << t.screenText();
}

// One dot with the left button, then the pause that ends the character.
void keyE(Terminal& t) {
    t.mousePress(keyColumn, keyRow);
    sleepMs(60);
    t.mouseRelease(keyColumn, keyRow);
    sleepMs(400);
}

}  // namespace

TEST(SerialLineEndToEnd, TheLineIsAsFoundAgainAfterTheRunAndWhenTheProgramIsEnded) {
    PseudoTerminal pty;
    ASSERT_FALSE(pty.slave.empty());
    ASSERT_TRUE(pty.makeConsoleLine());
    Terminal t({.environment = {"ZAM_MORSE_COM3=" + pty.slave}});
    t.start();
    ASSERT_TRUE(reachKeyerMenu(t)) << t.screenText();

    startRun(t);
    const termios during = pty.modes();
    EXPECT_EQ(cfgetospeed(&during), static_cast<speed_t>(B1200));  // the keyer's line
    EXPECT_FALSE(during.c_lflag & ECHO);
    EXPECT_EQ(t.screen()[24].find("VERSION 3.60E"), 0u);
    EXPECT_EQ(t.screen()[24].find("com3"), std::string::npos);  // no hint: the port opened
    t.key("x");
    ASSERT_TRUE(shows(t, "DECODE THE KEYER"));
    EXPECT_TRUE(isConsoleLine(pty.modes()));

    startRun(t);
    EXPECT_FALSE(isConsoleLine(pty.modes()));
    const int pid = t.programPid();
    ASSERT_GT(pid, 0);
    kill(pid, SIGTERM);
    EXPECT_EQ(t.waitForExit(), 128 + SIGTERM);
    EXPECT_TRUE(isConsoleLine(pty.modes()));
}

TEST(SerialLineEndToEnd, AHungUpLineReadsKeyUpTheRunGoesOnAndTheNextRunTriesAgain) {
    PseudoTerminal pty;
    ASSERT_FALSE(pty.slave.empty());
    // The device by a name of its own, which goes with it as /dev/ttyUSB0 goes with an
    // unplugged adapter (the pseudo-terminal's number may soon belong to another).
    const ScratchDir dir("zam-key");
    ASSERT_FALSE(dir.path().empty());
    const std::string device = dir.path() + "/ttyKEY";
    ASSERT_EQ(symlink(pty.slave.c_str(), device.c_str()), 0);
    Terminal t({.environment = {"ZAM_MORSE_COM3=" + device}});
    t.start();
    ASSERT_TRUE(reachKeyerMenu(t)) << t.screenText();
    startRun(t);
    sleepMs(200);
    pty.closeMaster();  // the other end goes away: a hang-up
    unlink(device.c_str());

    keyE(t);
    keyE(t);
    ASSERT_TRUE(shows(t, "EE", std::chrono::seconds(5)));
    EXPECT_EQ(t.screen()[1].substr(0, 2), "EE");  // no stuck key between them
    t.key("x");
    ASSERT_TRUE(shows(t, "DECODE THE KEYER"));
    const std::string log = readWholeFile(t.path("state/zam-morse/zam-morse.log"));
    EXPECT_NE(log.find("zam-morse: COM3 " + device + ": the device hung up or went away"),
              std::string::npos)
        << log;

    startRun(t);  // the next run tries again, and says why it found nothing
    EXPECT_TRUE(shows(t, device.substr(device.size() - 20) + ": no such device"));
}

TEST(SerialLineEndToEnd, AKeyPortThatCannotBeOpenedIsToldAndLoggedAndTheMouseStillKeys) {
    Terminal t;  // COM3 is /nonexistent/com3
    t.start();
    ASSERT_TRUE(reachKeyerMenu(t)) << t.screenText();
    startRun(t);
    ASSERT_TRUE(shows(t, "VERSION 3.60E /nonexistent/com3: no such device"));
    keyE(t);
    ASSERT_TRUE(shows(t, "E", std::chrono::seconds(5)));
    EXPECT_EQ(t.screen()[1].substr(0, 1), "E");
    t.key("x");
    ASSERT_TRUE(shows(t, "DECODE THE KEYER"));
    EXPECT_EQ(t.screen()[24].find("no such device"), std::string::npos);  // the menu's frame

    t.keys({"5", "5"});  // the printer port LPT1
    ASSERT_TRUE(shows(t, "5. Output port            : 5"));
    startRun(t);
    ASSERT_TRUE(shows(t, "VERSION 3.60E /nonexistent/lpt1: no such device"));
    t.key("x");
    ASSERT_TRUE(shows(t, "DECODE THE KEYER"));

    const std::string log = readWholeFile(t.path("state/zam-morse/zam-morse.log"));
    EXPECT_NE(log.find("zam-morse: COM3 /nonexistent/com3: no such device\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("zam-morse: LPT1 /nonexistent/lpt1: no such device\n"), std::string::npos)
        << log;
}

TEST(SerialLineEndToEnd, ALineTheUserMayNotOpenAsksAboutTheDialoutGroup) {
    PseudoTerminal pty;
    ASSERT_FALSE(pty.slave.empty());
    // Closed to its owner too, so an ordinary user meets it as root's program run as nobody.
    const TemporaryMode closed(pty.slave, 0);
    ASSERT_TRUE(closed.applied());
    Terminal t({.audio = "none",  // nobody may not write the working directory
                .environment = {"ZAM_MORSE_COM3=" + pty.slave},
                .unprivileged = true});
    ASSERT_EQ(chmod(t.dir().c_str(), 0755), 0);  // the program's working directory
    t.start();
    ASSERT_TRUE(reachKeyerMenu(t)) << t.screenText();
    startRun(t);
    EXPECT_TRUE(shows(
        t, "VERSION 3.60E " + pty.slave + ": permission denied: is your user in group dialout?"));
}
