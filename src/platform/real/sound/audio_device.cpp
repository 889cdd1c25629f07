#include "platform/real/sound/audio_device.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

#include "platform/log.h"
#include "platform/real/process/monotonic_clock.h"
#include "platform/real/sound/pipewire_stream.h"
#include "platform/real/sound/portaudio_stream.h"
#include "platform/real/sound/tone_renderer.h"

namespace {

constexpr std::size_t ringSamples = 1 << 15;  // 0.68 s, far more than the lead
constexpr std::uint64_t leadSamples = 20 * samplesPerMs;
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
bool deviceOpen = false;
bool stalled = false;
DeviceStreamInfo streamInfo;

void playFromRing(std::int16_t* out, unsigned long frames) {
    const std::uint64_t r = ring.read.load(std::memory_order_relaxed);
    const std::uint64_t available = ring.written.load(std::memory_order_acquire) - r;
    const std::uint64_t n = std::min<std::uint64_t>(available, frames);
    for (std::uint64_t i = 0; i < n; ++i) out[i] = ring.samples[(r + i) % ringSamples];
    std::fill(out + n, out + frames, std::int16_t{0});
    if (n < frames) ring.starved.store(true, std::memory_order_relaxed);
    ring.read.store(r + n, std::memory_order_release);
}

// Called by the stream for every buffer, in its own thread.
void fillBuffer(std::span<std::int16_t> out) {
    playFromRing(out.data(), out.size());
    setRendererTone(sideTone.renderer, sideTone.hz.load(std::memory_order_relaxed));
    mixTone(sideTone.renderer, out);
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
    std::int64_t lastProgress = monotonicClockNs();
    while (queued() > limit) {
        sleepNs(waitStepNs);
        const std::uint64_t r = ring.read.load(std::memory_order_acquire);
        const std::int64_t now = monotonicClockNs();
        if (r != lastRead) {
            lastRead = r;
            lastProgress = now;
        } else if (now - lastProgress > stallNs) {
            stalled = true;
            logLine("the sound device stopped taking samples; silent from now on");
            return false;
        }
    }
    return true;
}

// What a student hears lags the key by about this much: it goes to the log.
void logDevice() {
    const DeviceStreamInfo& i = streamInfo;
    char line[512];
    std::snprintf(
        line, sizeof line,
        "sound through %s, device \"%s\", %d Hz, %lu frames a buffer, output latency %.1f ms, "
        "%s",
        soundSystemName(i.system), i.device.c_str(), sampleRate, i.framesPerBuffer,
        i.outputLatencyMs,
        i.realTime ? "audio threads real-time"
                   : "audio threads not real-time (no permission for it)");
    logLine(line);
}

bool openStream(DeviceRoute route) {
    if (route == DeviceRoute::pipeWireFirst && openPipeWireStream(fillBuffer, streamInfo))
        return true;
    return openPortAudioStream(fillBuffer, streamInfo);
}

void closeStream() {
    if (streamInfo.system == SoundSystem::pipeWire) {
        closePipeWireStream();
    } else {
        closePortAudioStream();
    }
}

}  // namespace

bool openAudioDevice(DeviceRoute route) {
    sideTone.hz.store(0);
    sideTone.renderer = ToneRenderer{};
    streamInfo = DeviceStreamInfo{};
    stalled = false;
    deviceOpen = openStream(route);
    if (deviceOpen) logDevice();
    return deviceOpen;
}

bool writeAudioDevice(std::span<const std::int16_t> samples) {
    if (!deviceOpen || stalled) return false;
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
    return deviceOpen ? streamInfo.outputLatencyMs : 0;
}

bool audioDeviceRealTime() {
    return deviceOpen && streamInfo.realTime;
}

std::string audioDeviceSoundSystem() {
    return deviceOpen ? soundSystemName(streamInfo.system) : "";
}

long audioDeviceUnderflows() {
    return deviceOpen && streamInfo.system == SoundSystem::portAudio ? portAudioUnderflows() : 0;
}

bool audioDeviceStarved() {
    return ring.starved.load(std::memory_order_relaxed);
}

void closeAudioDevice() {
    if (!deviceOpen) return;
    // A stalled stream may hang in Pa_StopStream: it is left to the end of the process.
    if (stalled || !waitUntilQueuedAtMost(0)) return;
    sleepNs(static_cast<std::int64_t>((audioDeviceOutputLatencyMs() + 10) * 1e6));
    if (audioDeviceUnderflows() > 0)
        logLine("the sound device ran short of samples " + std::to_string(audioDeviceUnderflows()) +
                " times");
    closeStream();
    deviceOpen = false;
}
