#include "platform/real/sound/pulse_stream.h"

#include <atomic>

#include "platform/real/process/monotonic_clock.h"
#include "platform/real/sound/pulse_library.h"
#include "platform/real/sound/tone_renderer.h"

namespace {

// About 12 ms queued at the server, asked for in pieces of 1.3 ms: the side tone is made in the
// write callback, so it reaches the sink a little less than a target length after the key.
// PulseAudio's main thread, which passes every request and every piece on and is not
// real-time, is what a busy machine delays: small pieces keep the queue near its target, so
// that a late turn of that thread still finds samples queued (with every core busy, 8 ms in
// pieces of 2.7 ms ran short 68 times in a minute, 10 ms in pieces of 1.3 ms 44 times in ten
// minutes with six gaps, this four times in ten minutes without a gap).
constexpr std::uint32_t frameBytes = sizeof(std::int16_t);
constexpr std::uint32_t shortestTargetFrames = 576;
constexpr std::uint32_t shortestRequestFrames = 64;
constexpr std::uint32_t longestTargetFrames = 4 * shortestTargetFrames;  // 48 ms
constexpr std::int64_t startTimeoutNs = 1'500'000'000;
constexpr long waitStepNs = 2'000'000;

struct Stream {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    FillDeviceBuffer fill = nullptr;
    std::atomic<bool> playing{false};  // the server asked for samples
    std::atomic<bool> realTime{false};
    std::atomic<long> threadId{0};  // the threaded main loop's, which fills the buffers
    std::atomic<long> underflows{0};
    // Asked for: the server's own figures count the target without its sink's part.
    std::uint32_t targetFrames = shortestTargetFrames;
    std::uint32_t requestFrames = shortestRequestFrames;
};

Stream s;

void writeRequested(pa_stream* stream, std::size_t bytes, void*) {
    if (!s.playing.load(std::memory_order_relaxed)) {
        s.threadId.store(currentThreadId());
        s.realTime.store(raiseThreadToRealTime());
        s.playing.store(true, std::memory_order_release);
    }
    while (bytes >= frameBytes) {
        void* data = nullptr;
        std::size_t n = bytes;
        if (pulse::pa_stream_begin_write(stream, &data, &n) < 0 || data == nullptr) return;
        n -= n % frameBytes;
        s.fill(std::span(static_cast<std::int16_t*>(data), n / frameBytes));
        pulse::pa_stream_write(stream, data, n, nullptr, 0, PA_SEEK_RELATIVE);
        bytes -= std::min(bytes, n);
    }
}

void underflow(pa_stream*, void*) {
    s.underflows.fetch_add(1, std::memory_order_relaxed);
}

// Polled with the loop unlocked: a server that never answers ends the wait too.
template <typename Ready, typename Failed>
bool waitUntil(Ready ready, Failed failed) {
    const std::int64_t end = monotonicClockNs() + startTimeoutNs;
    pulse::pa_threaded_mainloop_lock(s.loop);
    bool ok = ready();
    while (!ok && !failed() && monotonicClockNs() < end) {
        pulse::pa_threaded_mainloop_unlock(s.loop);
        sleepNs(waitStepNs);
        pulse::pa_threaded_mainloop_lock(s.loop);
        ok = ready();
    }
    pulse::pa_threaded_mainloop_unlock(s.loop);
    return ok;
}

bool contextReady() {
    return pulse::pa_context_get_state(s.context) == PA_CONTEXT_READY;
}

bool contextFailed() {
    return !PA_CONTEXT_IS_GOOD(pulse::pa_context_get_state(s.context));
}

bool streamFailed() {
    return contextFailed() || !PA_STREAM_IS_GOOD(pulse::pa_stream_get_state(s.stream));
}

bool connectContext() {
    s.context = pulse::pa_context_new(pulse::pa_threaded_mainloop_get_api(s.loop), "ZAM-Morse");
    if (s.context == nullptr ||
        pulse::pa_context_connect(s.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return false;
    return pulse::pa_threaded_mainloop_start(s.loop) == 0 && waitUntil(contextReady, contextFailed);
}

pa_buffer_attr bufferAttributes() {
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = s.targetFrames * frameBytes;
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = s.requestFrames * frameBytes;
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    return attributes;
}

bool connectStream() {
    const pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, sampleRate, 1};
    const pa_buffer_attr attributes = bufferAttributes();
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    pulse::pa_threaded_mainloop_lock(s.loop);
    s.stream = pulse::pa_stream_new(s.context, "Morse", &sampleFormat, nullptr);
    bool connected = s.stream != nullptr;
    if (connected) {
        pulse::pa_stream_set_write_callback(s.stream, writeRequested, nullptr);
        pulse::pa_stream_set_underflow_callback(s.stream, underflow, nullptr);
        connected = pulse::pa_stream_connect_playback(s.stream, nullptr, &attributes, flags,
                                                      nullptr, nullptr) == 0;
    }
    pulse::pa_threaded_mainloop_unlock(s.loop);
    return connected &&
           waitUntil([] { return s.playing.load(std::memory_order_acquire); }, streamFailed);
}

void describe(DeviceStreamInfo& info) {
    pulse::pa_threaded_mainloop_lock(s.loop);
    const char* device = pulse::pa_stream_get_device_name(s.stream);
    info.device = device != nullptr ? device : "?";
    const pa_buffer_attr* attributes = pulse::pa_stream_get_buffer_attr(s.stream);
    info.framesPerBuffer =
        attributes != nullptr ? attributes->minreq / frameBytes : s.requestFrames;
    pa_usec_t latency = 0;
    int negative = 0;
    if (pulse::pa_stream_get_latency(s.stream, &latency, &negative) == 0 && negative == 0) {
        info.outputLatencyMs = static_cast<double>(latency) / 1000;
    } else if (attributes != nullptr) {
        info.outputLatencyMs = 1000.0 * attributes->tlength / frameBytes / sampleRate;
    }
    pulse::pa_threaded_mainloop_unlock(s.loop);
    info.realTime = s.realTime.load();
}

}  // namespace

bool openPulseStream(FillDeviceBuffer fill, DeviceStreamInfo& info) {
    if (!pulse::load()) return false;
    const AudioThreadSignalMask mask;
    s.fill = fill;
    s.playing.store(false);
    s.realTime.store(false);
    s.underflows.store(0);
    s.targetFrames = shortestTargetFrames;
    s.requestFrames = shortestRequestFrames;
    s.loop = pulse::pa_threaded_mainloop_new();
    if (s.loop == nullptr || !connectContext()) {
        info.problem = "no PulseAudio server answers";
        closePulseStream();
        return false;
    }
    if (!connectStream()) {
        info.problem = "the PulseAudio server refused the stream";
        closePulseStream();
        return false;
    }
    // Outside the loop's thread: the bus may take its time to answer.
    if (!s.realTime.load()) s.realTime.store(raiseThreadToRealTimeThroughRealtimeKit(s.threadId));
    describe(info);
    return true;
}

double lengthenPulseStream() {
    if (s.targetFrames >= longestTargetFrames) return 0;
    s.targetFrames *= 2;
    s.requestFrames *= 2;
    const pa_buffer_attr longer = bufferAttributes();
    pulse::pa_threaded_mainloop_lock(s.loop);
    if (pa_operation* o = pulse::pa_stream_set_buffer_attr(s.stream, &longer, nullptr, nullptr))
        pulse::pa_operation_unref(o);
    pulse::pa_threaded_mainloop_unlock(s.loop);
    return 1000.0 * s.targetFrames / sampleRate;
}

void setPulseStreamPlaying(bool playing) {
    pulse::pa_threaded_mainloop_lock(s.loop);
    if (pa_operation* o = pulse::pa_stream_cork(s.stream, playing ? 0 : 1, nullptr, nullptr))
        pulse::pa_operation_unref(o);
    pulse::pa_threaded_mainloop_unlock(s.loop);
}

long pulseUnderflows() {
    return s.underflows.load(std::memory_order_relaxed);
}

void closePulseStream() {
    if (s.loop == nullptr) return;
    pulse::pa_threaded_mainloop_lock(s.loop);
    if (s.stream != nullptr) {
        pulse::pa_stream_disconnect(s.stream);
        pulse::pa_stream_unref(s.stream);
    }
    if (s.context != nullptr) {
        pulse::pa_context_disconnect(s.context);
        pulse::pa_context_unref(s.context);
    }
    pulse::pa_threaded_mainloop_unlock(s.loop);
    pulse::pa_threaded_mainloop_stop(s.loop);
    pulse::pa_threaded_mainloop_free(s.loop);
    s.loop = nullptr;
    s.context = nullptr;
    s.stream = nullptr;
}
