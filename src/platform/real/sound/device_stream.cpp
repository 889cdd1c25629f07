/*
 * Helpers for audio threads: one keeps signals away from them, the others get them real-time
 * scheduling, directly or through RealtimeKit.
 */
#include "platform/real/sound/device_stream.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include "platform/log.h"
#include "platform/real/process/realtime_kit.h"

AudioThreadSignalMask::AudioThreadSignalMask() {
    sigset_t all;
    sigfillset(&all);
    // A new thread inherits its creator's mask, so threads started during this object's lifetime
    // begin with signals blocked.
    pthread_sigmask(SIG_SETMASK, &all, &saved);
}

AudioThreadSignalMask::~AudioThreadSignalMask() {
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

bool runsRealTime() {
    // The reset-on-fork flag can come back joined to the policy and would spoil the comparison.
    const int policy = sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
    return policy == SCHED_FIFO || policy == SCHED_RR;
}

bool raiseThreadToRealTime() {
    const sched_param realTime{audioThreadPriority};
    return runsRealTime() || pthread_setschedparam(pthread_self(), SCHED_RR, &realTime) == 0;
}

long currentThreadId() {
    return static_cast<long>(gettid());
}

bool raiseThreadToRealTimeThroughRealtimeKit(long threadId) {
    const std::string why = makeThreadRealTimeThroughRealtimeKit(threadId, audioThreadPriority);
    if (why.empty()) return true;
    logLine("sound: the audio thread gets no real-time through RealtimeKit: " + why);
    return false;
}
