// A serial line's modem lines on a pseudo-terminal, preloaded into the program (LD_PRELOAD).
// It stands in for a UART's driver where no serial port with modem lines exists: the device
// ZAM_MODEM_LINE_DEVICE names (a pseudo-terminal's slave, so that termios works as on a real
// line) gets DTR/RTS and CTS/DSR/RI/DCD through the panel file ZAM_MODEM_LINE_PANEL, which the
// test maps too (modem_line_panel.h):
//   TIOCMGET        the inputs the test set, with the outputs the program set;
//   TIOCMBIS/BIC/SET the outputs, kept in the panel;
//   TIOCMIWAIT      as the panel's wait says: until a watched input changes (EINTR at a
//                   signal, as the kernel's wait without SA_RESTART), EINVAL, or only a signal.
// Every other request, and every other descriptor, goes to the real ioctl. The first read that
// returns a change notes the time in the panel (how soon a sample of the key sees an edge), and
// so does the first wait that returns for it.
// What runs in ioctl is async-signal-safe (the program's crash handler puts the lines back
// through it): system calls and lock-free atomics only, everything looked up at load.
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>

#include "support/modem_line_panel.h"

namespace {

using IoctlFunction = int (*)(int, unsigned long, ...);

constexpr int outputLines = TIOCM_DTR | TIOCM_RTS;

IoctlFunction realIoctl = nullptr;
ModemLinePanel* panel = nullptr;
dev_t lineDevice = 0;

std::int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

ModemLinePanel* mapPanel(const char* path) {
    const int fd = open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0) return nullptr;
    void* page = mmap(nullptr, sizeof(ModemLinePanel), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    return page == MAP_FAILED ? nullptr : static_cast<ModemLinePanel*>(page);
}

__attribute__((constructor)) void loadStandIn() {
    realIoctl = reinterpret_cast<IoctlFunction>(dlsym(RTLD_NEXT, "ioctl"));
    const char* device = std::getenv("ZAM_MODEM_LINE_DEVICE");
    const char* panelPath = std::getenv("ZAM_MODEM_LINE_PANEL");
    struct stat line {};
    if (device == nullptr || panelPath == nullptr || stat(device, &line) != 0) return;
    if (!S_ISCHR(line.st_mode)) return;
    lineDevice = line.st_rdev;
    panel = mapPanel(panelPath);
}

bool isModemRequest(unsigned long request) {
    return request == TIOCMGET || request == TIOCMBIS || request == TIOCMBIC ||
           request == TIOCMSET || request == TIOCMIWAIT;
}

bool isTheLine(int fd) {
    struct stat device {};
    return panel != nullptr && fstat(fd, &device) == 0 && S_ISCHR(device.st_mode) &&
           device.st_rdev == lineDevice;
}

int fail(int error) {
    errno = error;
    return -1;
}

// The first time a change is met, by a read or by a wait.
void noteFirst(std::atomic<std::int64_t> ModemLineChange::*when, std::uint64_t state) {
    const std::uint32_t number = modemLineChangeNumber(state);
    if (number == 0) return;  // the lines as the test made them
    std::int64_t unmet = 0;
    (modemLineChange(*panel, number).*when).compare_exchange_strong(unmet, monotonicNs());
}

int readLines(int* bits) {
    const std::uint64_t state = panel->state.load();
    *bits = modemLineInputs(state) | panel->outputs.load();
    noteFirst(&ModemLineChange::seenNs, state);
    return 0;
}

// Whether a change after `since` up to `now` moved a line of `mask`.
bool watchedLineMoved(std::uint64_t since, std::uint64_t now, int mask) {
    const std::uint32_t first = modemLineChangeNumber(since);
    const std::uint32_t last = modemLineChangeNumber(now);
    if (last - first >= modemLineChangeSlots) return true;  // too many to tell: one moved
    int before = modemLineInputs(since);
    for (std::uint32_t n = first + 1; n != last + 1; ++n) {
        const int after = modemLineChange(*panel, n).inputs.load();
        if ((before ^ after) & mask) return true;
        before = after;
    }
    return false;
}

int waitForChange(int mask) {
    const std::uint64_t since = panel->state.load();
    for (;;) {
        const std::uint32_t generation = panel->generation.load();
        const std::uint64_t now = panel->state.load();
        if (watchedLineMoved(since, now, mask)) {
            noteFirst(&ModemLineChange::wokeNs, now);
            return 0;
        }
        const long slept =
            syscall(SYS_futex, &panel->generation, FUTEX_WAIT, generation, nullptr, nullptr, 0);
        if (slept != 0 && errno == EINTR) return -1;
    }
}

int awaitModemChange(int mask) {
    switch (panel->wait.load()) {
        case ModemLineWait::watched:
            return waitForChange(mask);
        case ModemLineWait::unsupported:
            return fail(EINVAL);
        case ModemLineWait::neverEnds:
            (void)poll(nullptr, 0, -1);  // only a signal ends it: EINTR
            return -1;
    }
    return fail(EINVAL);
}

int modemIoctl(unsigned long request, void* argument) {
    if (request == TIOCMIWAIT)
        return awaitModemChange(static_cast<int>(reinterpret_cast<std::intptr_t>(argument)));
    int* bits = static_cast<int*>(argument);
    switch (request) {
        case TIOCMGET:
            return readLines(bits);
        case TIOCMBIS:
            panel->outputs.fetch_or(*bits & outputLines);
            return 0;
        case TIOCMBIC:
            panel->outputs.fetch_and(~(*bits & outputLines));
            return 0;
        default:  // TIOCMSET
            panel->outputs.store(*bits & outputLines);
            return 0;
    }
}

}  // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    if (isModemRequest(request) && isTheLine(fd)) return modemIoctl(request, argument);
    // Called before the library's constructor ran (another library's): looked up now.
    if (realIoctl == nullptr)
        realIoctl = reinterpret_cast<IoctlFunction>(dlsym(RTLD_NEXT, "ioctl"));
    return realIoctl(fd, request, argument);
}
