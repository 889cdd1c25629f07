// A thread that waits in the driver for a serial line's modem inputs to change and reports
// each change, so that a key at rest costs nothing until it moves. The driver's wait ends only
// at a change or a signal: stopping sends the thread a signal of its own until it has left,
// since one sent just before it entered the wait would be lost.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "platform/real/ports/tty_line.h"

struct ModemWatch {
    std::thread thread;
    std::atomic<bool> stopping = false;
    std::atomic<bool> ended = false;  // the thread has left its loop, or is about to
    std::atomic<std::uint64_t> changes = 0;
    // How the thread ended by itself: unsupported (the driver cannot watch the lines) or
    // failed (the device went away); interrupted while it runs or was stopped.
    std::atomic<TtyModemWait> endedBy = TtyModemWait::interrupted;
    ~ModemWatch();  // stops the thread (at the program's end the bus may still hold lines)
};

// Watches fd through await until stopped: each change counts in watch.changes, then reported()
// is called, which it is also when the thread ends by itself. Other signals than its own
// stay with the program's threads.
void startModemWatch(ModemWatch& watch, int fd, std::function<TtyModemWait(int fd)> await,
                     std::function<void()> reported);
// Returns once the thread has left: no wait on fd is running any more, so fd may be closed.
void stopModemWatch(ModemWatch& watch);
