/*
 * Runs a thread that blocks in the await function and turns its results into counts, flags and
 * calls of reported(). startModemWatch installs the stop signal's handler and starts the thread;
 * stopModemWatch sets the stopping flag, repeats the signal until the loop has set ended, then
 * joins. The loop touches only atomics of the ModemWatch, which must stay in place until the
 * thread is joined.
 */
#include "platform/real/ports/modem_watch.h"

#include <pthread.h>

#include <chrono>
#include <csignal>
#include <mutex>

namespace {

constexpr auto resendPause = std::chrono::milliseconds(1);

// SIGRTMIN is a run-time value in glibc, so this cannot be a constant.
int stopSignal() {
    return SIGRTMIN + 3;
}

// Must be installed although it does nothing: the signal's default action would end the process,
// and an ignored signal would not interrupt the wait.
void ignoreStop(int) {}

// Without SA_RESTART, so that the driver's wait returns EINTR instead of starting again.
void installStopHandler() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action {};
        action.sa_handler = ignoreStop;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        sigaction(stopSignal(), &action, nullptr);
    });
}

void watchLoop(ModemWatch& watch, int fd, const std::function<TtyModemWait(int)>& await,
               const std::function<void()>& reported) {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, stopSignal());
    pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
    while (!watch.stopping) {
        const TtyModemWait result = await(fd);
        if (result == TtyModemWait::interrupted) continue;
        if (result == TtyModemWait::changed) {
            ++watch.changes;
            reported();
            continue;
        }
        // The reason is stored before ended, so whoever sees ended set also reads the right
        // reason.
        watch.endedBy = result;
        watch.ended = true;
        reported();
        return;
    }
    watch.ended = true;
}

}  // namespace

void startModemWatch(ModemWatch& watch, int fd, std::function<TtyModemWait(int fd)> await,
                     std::function<void()> reported) {
    installStopHandler();
    sigset_t all, saved;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &saved);  // the thread starts with every signal blocked
    watch.thread =
        std::thread([&watch, fd, await = std::move(await), reported = std::move(reported)] {
            watchLoop(watch, fd, await, reported);
        });
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

void stopModemWatch(ModemWatch& watch) {
    // A watch that was never started or is already joined has nothing to stop, so a repeated call
    // does no harm.
    if (!watch.thread.joinable()) return;
    watch.stopping = true;
    while (!watch.ended) {
        pthread_kill(watch.thread.native_handle(), stopSignal());
        std::this_thread::sleep_for(resendPause);
    }
    watch.thread.join();
}

ModemWatch::~ModemWatch() {
    stopModemWatch(*this);
}
