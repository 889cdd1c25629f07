/*
 * Creates the pseudo-terminal and the shared panel that a test uses to play the far end of a
 * serial line. Each change of the inputs gets the next number and its own slot; the preloaded
 * driver reads the state, stamps the slot and stores the outputs, which are read back here. The
 * panel must have been mapped before inputs are set or results read, which ready() tells.
 */
#include "support/modem_line.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <new>

namespace {

std::int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// A fresh panel in a new file, mapped; nullptr when the file cannot be made.
ModemLinePanel* makePanel(const std::string& path, ModemLineWait wait) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    // The new file is empty, so it gets its full size first: touching a mapped page past the end
    // of a file raises SIGBUS.
    void* page =
        ftruncate(fd, sizeof(ModemLinePanel)) == 0
            ? mmap(nullptr, sizeof(ModemLinePanel), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
            : MAP_FAILED;
    close(fd);
    if (page == MAP_FAILED) return nullptr;
    auto* panel = new (page) ModemLinePanel;
    panel->wait = wait;
    return panel;
}

}  // namespace

ModemLine::ModemLine(ModemLineWait wait) {
    // Close-on-exec: a tmux server started later must not keep the line's other end open.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) device_ = ptsname(master_);
    if (dir_.path().empty()) return;
    panelPath_ = dir_.path() + "/modem-line.panel";
    panel_ = makePanel(panelPath_, wait);
}

ModemLine::~ModemLine() {
    if (panel_ != nullptr) munmap(panel_, sizeof(ModemLinePanel));
    if (master_ >= 0) close(master_);
}

std::vector<std::string> ModemLine::environment() const {
    return {"LD_PRELOAD=" ZAM_MODEM_LINE_STAND_IN, "ZAM_MODEM_LINE_DEVICE=" + device_,
            "ZAM_MODEM_LINE_PANEL=" + panelPath_};
}

// The change is filled in before its number is published; a driver waiting for it is woken.
void ModemLine::setInputs(int tiocmBits) {
    // Numbers start at 1, since 0 means no change yet. The load and the later store are separate
    // steps, so only one thread may set inputs.
    const std::uint32_t number = modemLineChangeNumber(panel_->state.load()) + 1;
    ModemLineChange& change = modemLineChange(*panel_, number);
    // A slot is reused after 4096 changes, so the old stamps go; the driver only stamps a slot
    // that holds 0.
    change.seenNs = 0;
    change.wokeNs = 0;
    change.inputs = tiocmBits;
    change.madeNs = monotonicNs();
    // Number 3 with inputs 0x100 gives 0x0000000300000100, so one load yields a matching pair.
    panel_->state = std::uint64_t{number} << modemLineStateShift | std::uint32_t(tiocmBits);
    // Bumped after the state: a driver that loaded the old generation and the old state finds the
    // word changed, and its futex wait returns at once instead of missing the change.
    ++panel_->generation;
    syscall(SYS_futex, &panel_->generation, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

int ModemLine::outputs() const {
    return panel_->outputs;
}

std::vector<ModemLineEdge> ModemLine::edges() const {
    std::vector<ModemLineEdge> edges;
    const std::uint32_t last = modemLineChangeNumber(panel_->state.load());
    // With last = 5000 this starts at 905, giving the 4096 changes still kept; with last = 0 the
    // loop does not run.
    const std::uint32_t first = last > modemLineChangeSlots ? last - modemLineChangeSlots + 1 : 1;
    for (std::uint32_t n = first; n <= last; ++n) {
        const ModemLineChange& change = modemLineChange(*panel_, n);
        edges.push_back({change.inputs, change.madeNs, change.seenNs, change.wokeNs});
    }
    return edges;
}
