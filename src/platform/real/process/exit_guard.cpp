#include "platform/real/process/exit_guard.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <initializer_list>
#include <iterator>

#include "platform/real/ports/tty_line.h"

namespace {

volatile sig_atomic_t pendingSignal = 0;
termios savedModes{};
bool modesSaved = false;

// Mouse reports off, normal screen, plain colours, cursor shown, cursor keys normal.
constexpr char terminalReset[] =
    "\033[?1000l\033[?1002l\033[?1006l\033[?1049l\033[0m\033[?25h\033[?1l\033>\r\n";

constexpr int crashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
// What handled a crash before us (the default action, or a sanitizer's report): it runs once
// the terminal is restored.
struct sigaction previousCrashActions[std::size(crashSignals)];

void noteSignal(int sig) {
    pendingSignal = sig;
}

void restoreAndDie(int sig) {
    if (modesSaved) tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
    restoreTtyLinesAtCrash();
    const ssize_t ignored = write(STDOUT_FILENO, terminalReset, sizeof terminalReset - 1);
    (void)ignored;
    for (std::size_t i = 0; i < std::size(crashSignals); ++i)
        if (crashSignals[i] == sig) sigaction(sig, &previousCrashActions[i], nullptr);
    raise(sig);
}

void install(int sig, void (*handler)(int), struct sigaction* previous = nullptr) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a wait in poll or sleep wakes up and sees the signal
    sigaction(sig, &sa, previous);
}

}  // namespace

void installExitGuards() {
    modesSaved = tcgetattr(STDIN_FILENO, &savedModes) == 0;
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) install(sig, noteSignal);
    for (std::size_t i = 0; i < std::size(crashSignals); ++i)
        install(crashSignals[i], restoreAndDie, &previousCrashActions[i]);
    signal(SIGPIPE, SIG_IGN);
    // A file-size limit makes a write fail (EFBIG) instead of killing the program.
    signal(SIGXFSZ, SIG_IGN);
}

bool exitSignalPending() {
    return pendingSignal != 0;
}
int pendingExitSignal() {
    return pendingSignal;
}

void dieOfSignal(int sig) {
    signal(sig, SIG_DFL);
    raise(sig);
    std::_Exit(128 + sig);
}
