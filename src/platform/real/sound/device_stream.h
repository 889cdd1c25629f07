// What the sound device's streams share: the function that fills each buffer the device asks
// for, what a stream tells once it plays, the signal mask of the threads it starts and the
// real-time priority its buffer thread asks for.
#pragma once

#include <signal.h>

#include <cstdint>
#include <span>
#include <string>

using FillDeviceBuffer = void (*)(std::span<std::int16_t> out);

struct DeviceStreamInfo {
    std::string device;  // as the sound system names it
    unsigned long framesPerBuffer = 0;
    double outputLatencyMs = 0;  // as the sound system reports it
    bool realTime = false;       // the thread that fills the buffers runs real-time
    std::string problem;         // why the stream did not open, for the log
};

// Signals go to the program's own thread, not to the audio threads a sound library starts
// while this lives.
struct AudioThreadSignalMask {
    sigset_t saved;
    AudioThreadSignalMask();
    ~AudioThreadSignalMask();
    AudioThreadSignalMask(const AudioThreadSignalMask&) = delete;
    AudioThreadSignalMask& operator=(const AudioThreadSignalMask&) = delete;
};

// Real-time priority for the audio threads, below the sound server's (PulseAudio: 5).
constexpr int audioThreadPriority = 4;

bool runsRealTime();           // the calling thread
bool raiseThreadToRealTime();  // the calling thread, where the system allows it
long currentThreadId();        // the kernel's id of the calling thread
// Where the thread could not raise itself: through RealtimeKit, as desktops grant it to an
// ordinary user. When it is not granted one log line says why.
bool raiseThreadToRealTimeThroughRealtimeKit(long threadId);
