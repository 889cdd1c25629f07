#include "platform/real/sound/portaudio_stream.h"

#include <pthread.h>
#include <sched.h>

#include <atomic>

#include "platform/real/sound/portaudio_library.h"
#include "platform/real/sound/tone_renderer.h"

namespace {

// Small buffers: the side tone is made in the callback, so it sounds a buffer or two plus the
// device's own latency after the key moves. Through PulseAudio these give 5.3 ms of latency
// and the tone at the server about 10 ms after the key; asking 10 ms put it at 19 ms, and
// smaller buffers ran short of samples far more often on a busy machine.
constexpr unsigned long framesPerBuffer = 128;
constexpr double suggestedLatencySeconds = 0.005;

PaStream* stream = nullptr;
FillDeviceBuffer fillBuffer = nullptr;
std::atomic<long> underflows{0};

int play(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
         PaStreamCallbackFlags flags, void*) {
    if ((flags & paOutputUnderflow) != 0) underflows.fetch_add(1, std::memory_order_relaxed);
    fillBuffer(std::span(static_cast<std::int16_t*>(output), frames));
    return paContinue;
}

// The threads PortAudio and the sound library start while this lives (the callback's, the
// library's own) inherit real-time scheduling where the system allows it, so that a busy
// machine does not delay them; the program's own thread goes back to where it was.
struct AudioThreadPriority {
    int policy = SCHED_OTHER;
    sched_param saved{};
    bool raised = false;
    AudioThreadPriority() {
        pthread_getschedparam(pthread_self(), &policy, &saved);
        const sched_param realTime{audioThreadPriority};
        raised = pthread_setschedparam(pthread_self(), SCHED_RR, &realTime) == 0;
    }
    ~AudioThreadPriority() {
        if (raised) pthread_setschedparam(pthread_self(), policy, &saved);
    }
    AudioThreadPriority(const AudioThreadPriority&) = delete;
    AudioThreadPriority& operator=(const AudioThreadPriority&) = delete;
};

bool openDefaultOutput(std::string& problem) {
    const PaDeviceIndex device = portaudio::Pa_GetDefaultOutputDevice();
    if (device == paNoDevice) {
        problem = "PortAudio finds no sound output device";
        return false;
    }
    PaStreamParameters out{};
    out.device = device;
    out.channelCount = 1;
    out.sampleFormat = paInt16;
    out.suggestedLatency = suggestedLatencySeconds;
    if (const PaError error = portaudio::Pa_OpenStream(&stream, nullptr, &out, sampleRate,
                                                       framesPerBuffer, paClipOff, play, nullptr);
        error != paNoError) {
        problem = std::string("PortAudio cannot open the default output: ") +
                  portaudio::Pa_GetErrorText(error);
        stream = nullptr;
        return false;
    }
    const PaError error = portaudio::Pa_StartStream(stream);
    if (error == paNoError) return true;
    problem = std::string("PortAudio cannot start the default output: ") +
              portaudio::Pa_GetErrorText(error);
    portaudio::Pa_CloseStream(stream);
    stream = nullptr;
    return false;
}

}  // namespace

bool openPortAudioStream(FillDeviceBuffer fill, DeviceStreamInfo& info) {
    if (!portaudio::load()) return false;
    const AudioThreadSignalMask mask;
    const AudioThreadPriority priority;
    fillBuffer = fill;
    underflows.store(0);
    if (const PaError error = portaudio::Pa_Initialize(); error != paNoError) {
        info.problem =
            std::string("PortAudio does not start: ") + portaudio::Pa_GetErrorText(error);
        return false;
    }
    if (!openDefaultOutput(info.problem)) {
        portaudio::Pa_Terminate();
        return false;
    }
    const PaDeviceInfo* device =
        portaudio::Pa_GetDeviceInfo(portaudio::Pa_GetDefaultOutputDevice());
    const PaStreamInfo* streamInfo = portaudio::Pa_GetStreamInfo(stream);
    info.device = device != nullptr ? device->name : "?";
    info.framesPerBuffer = framesPerBuffer;
    info.outputLatencyMs = streamInfo != nullptr ? streamInfo->outputLatency * 1000 : 0;
    info.realTime = priority.raised;
    return true;
}

void setPortAudioStreamPlaying(bool playing) {
    if (stream == nullptr) return;
    if (playing) {
        portaudio::Pa_StartStream(stream);
    } else {
        portaudio::Pa_StopStream(stream);
    }
}

long portAudioUnderflows() {
    return underflows.load(std::memory_order_relaxed);
}

void closePortAudioStream() {
    if (stream == nullptr) return;
    portaudio::Pa_StopStream(stream);
    portaudio::Pa_CloseStream(stream);
    portaudio::Pa_Terminate();
    stream = nullptr;
}
