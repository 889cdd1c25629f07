#include "platform/real/audio_device.h"

#include <portaudio.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

#include "platform/real/tone_renderer.h"

namespace {

constexpr std::size_t ringSamples = 1 << 15;  // 0.68 s, far more than the lead
constexpr std::uint64_t leadSamples = 20 * samplesPerMs;
// Small buffers: the side tone is made in the callback, so it sounds a buffer or two plus the
// device's own latency after the key moves. Through PulseAudio these give 5.3 ms of latency
// and the tone at the server about 10 ms after the key; asking 10 ms put it at 19 ms, and
// smaller buffers ran short of samples far more often on a busy machine.
constexpr unsigned long framesPerBuffer = 128;
constexpr double suggestedLatencySeconds = 0.005;
// Real-time priority for the audio threads, below the sound server's (PulseAudio: 5).
constexpr int audioThreadPriority = 4;
constexpr std::int64_t stallNs = 250'000'000;
constexpr std::int64_t waitStepNs = 1'000'000;

struct Ring {
    std::vector<std::int16_t> samples = std::vector<std::int16_t>(ringSamples);
    std::atomic<std::uint64_t> written{0};
    std::atomic<std::uint64_t> read{0};
    std::atomic<bool> starved{false};
};

// The hand key's tone: the program sets the state, the callback renders it with its own
// renderer, so an edge sounds in the next buffer instead of behind the ring's lead.
struct SideTone {
    std::atomic<int> hz{0};
    ToneRenderer renderer;  // the callback's own
};

Ring ring;
SideTone sideTone;
std::atomic<long> underflows{0};
PaStream* stream = nullptr;
bool stalled = false;
bool realTimeThreads = false;

void playFromRing(std::int16_t* out, unsigned long frames) {
    const std::uint64_t r = ring.read.load(std::memory_order_relaxed);
    const std::uint64_t available = ring.written.load(std::memory_order_acquire) - r;
    const std::uint64_t n = std::min<std::uint64_t>(available, frames);
    for (std::uint64_t i = 0; i < n; ++i) out[i] = ring.samples[(r + i) % ringSamples];
    std::fill(out + n, out + frames, std::int16_t{0});
    if (n < frames) ring.starved.store(true, std::memory_order_relaxed);
    ring.read.store(r + n, std::memory_order_release);
}

int play(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
         PaStreamCallbackFlags flags, void*) {
    if ((flags & paOutputUnderflow) != 0) underflows.fetch_add(1, std::memory_order_relaxed);
    auto* out = static_cast<std::int16_t*>(output);
    playFromRing(out, frames);
    setRendererTone(sideTone.renderer, sideTone.hz.load(std::memory_order_relaxed));
    mixTone(sideTone.renderer, std::span(out, frames));
    return paContinue;
}

std::int64_t monotonicNs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

void sleepNs(std::int64_t ns) {
    const timespec t{static_cast<time_t>(ns / 1'000'000'000),
                     static_cast<long>(ns % 1'000'000'000)};
    nanosleep(&t, nullptr);
}

std::uint64_t queued() {
    return ring.written.load(std::memory_order_relaxed) - ring.read.load(std::memory_order_acquire);
}

// Waits while more than `limit` samples are queued; false when the device stopped taking them.
bool waitUntilQueuedAtMost(std::uint64_t limit) {
    std::uint64_t lastRead = ring.read.load(std::memory_order_acquire);
    std::int64_t lastProgress = monotonicNs();
    while (queued() > limit) {
        sleepNs(waitStepNs);
        const std::uint64_t r = ring.read.load(std::memory_order_acquire);
        const std::int64_t now = monotonicNs();
        if (r != lastRead) {
            lastRead = r;
            lastProgress = now;
        } else if (now - lastProgress > stallNs) {
            stalled = true;
            return false;
        }
    }
    return true;
}

// Signals go to the program's own thread, not to the audio threads PortAudio starts.
struct AudioThreadSignalMask {
    sigset_t saved;
    AudioThreadSignalMask() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &saved);
    }
    ~AudioThreadSignalMask() { pthread_sigmask(SIG_SETMASK, &saved, nullptr); }
};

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
};

// What a student hears lags the key by about this much: it goes to the log.
void logDevice(PaDeviceIndex device, bool realTime) {
    const PaDeviceInfo* d = Pa_GetDeviceInfo(device);
    std::fprintf(
        stderr, "sound: device \"%s\", %d Hz, %lu frames a buffer, output latency %.1f ms, %s\n",
        d != nullptr ? d->name : "?", sampleRate, framesPerBuffer, audioDeviceOutputLatencyMs(),
        realTime ? "audio threads real-time"
                 : "audio threads not real-time (no permission for it)");
}

}  // namespace

bool openAudioDevice() {
    const AudioThreadSignalMask mask;
    const AudioThreadPriority priority;
    sideTone.hz.store(0);
    sideTone.renderer = ToneRenderer{};
    underflows.store(0);
    if (Pa_Initialize() != paNoError) return false;
    const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
    if (device == paNoDevice) {
        Pa_Terminate();
        return false;
    }
    PaStreamParameters out{};
    out.device = device;
    out.channelCount = 1;
    out.sampleFormat = paInt16;
    out.suggestedLatency = suggestedLatencySeconds;
    if (Pa_OpenStream(&stream, nullptr, &out, sampleRate, framesPerBuffer, paClipOff, play,
                      nullptr) != paNoError) {
        stream = nullptr;
        Pa_Terminate();
        return false;
    }
    if (Pa_StartStream(stream) != paNoError) {
        Pa_CloseStream(stream);
        stream = nullptr;
        Pa_Terminate();
        return false;
    }
    realTimeThreads = priority.raised;
    logDevice(device, realTimeThreads);
    return true;
}

bool writeAudioDevice(std::span<const std::int16_t> samples) {
    if (stream == nullptr || stalled) return false;
    ring.starved.store(false, std::memory_order_relaxed);
    for (std::size_t done = 0; done < samples.size();) {
        // Room for one more piece; the lead keeps the ring far from full.
        const std::size_t n = std::min<std::size_t>(samples.size() - done, ringSamples / 2);
        if (!waitUntilQueuedAtMost(ringSamples - n)) return false;
        const std::uint64_t w = ring.written.load(std::memory_order_relaxed);
        for (std::size_t i = 0; i < n; ++i) ring.samples[(w + i) % ringSamples] = samples[done + i];
        ring.written.store(w + n, std::memory_order_release);
        done += n;
    }
    return waitUntilQueuedAtMost(leadSamples);
}

void setAudioDeviceSideTone(int hz) {
    sideTone.hz.store(hz, std::memory_order_relaxed);
}

double audioDeviceOutputLatencyMs() {
    const PaStreamInfo* info = stream != nullptr ? Pa_GetStreamInfo(stream) : nullptr;
    return info != nullptr ? info->outputLatency * 1000 : 0;
}

bool audioDeviceRealTime() {
    return realTimeThreads;
}

long audioDeviceUnderflows() {
    return underflows.load(std::memory_order_relaxed);
}

bool audioDeviceStarved() {
    return ring.starved.load(std::memory_order_relaxed);
}

void closeAudioDevice() {
    if (stream == nullptr) return;
    // A stalled stream may hang in Pa_StopStream: it is left to the end of the process.
    if (stalled || !waitUntilQueuedAtMost(0)) return;
    sleepNs(static_cast<std::int64_t>((audioDeviceOutputLatencyMs() + 10) * 1e6));
    if (audioDeviceUnderflows() > 0)
        std::fprintf(stderr, "sound: the device ran short of samples %ld times\n",
                     audioDeviceUnderflows());
    Pa_StopStream(stream);
    Pa_CloseStream(stream);
    Pa_Terminate();
    stream = nullptr;
}
