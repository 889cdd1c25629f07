// What the sound device's two streams share: the function that fills each buffer the device
// asks for, what a stream tells once it plays, and the signal mask of the threads it starts.
#pragma once

#include <signal.h>

#include <cstdint>
#include <span>
#include <string>

using FillDeviceBuffer = void (*)(std::span<std::int16_t> out);

enum class SoundSystem { pipeWire, portAudio };
const char* soundSystemName(SoundSystem system);  // "PipeWire", "PortAudio"

struct DeviceStreamInfo {
    SoundSystem system = SoundSystem::portAudio;
    std::string device;  // as the sound system names it
    unsigned long framesPerBuffer = 0;
    double outputLatencyMs = 0;  // as the sound system reports it
    bool realTime = false;       // the thread that fills the buffers runs real-time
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

bool runsRealTime();  // the calling thread
