/*
 * Plays mono 16-bit sound through a PipeWire stream whose samples come on demand from the caller's
 * fill function. openPipeWireStream starts a loop thread, connects under its lock and then waits
 * until fillOne has queued a first buffer. The atomics in the shared Stream carry that buffer's
 * facts, or an error, from PipeWire's threads to the opener. closePipeWireStream takes everything
 * down, also after an open that got only part of the way.
 */
#include "platform/real/pipewire_stream.h"

#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "platform/real/tone_renderer.h"

namespace {

// The graph cycle asked for: 2.7 ms. PipeWire runs its graph at the smallest cycle any stream
// asks for, within the server's own limits.
constexpr unsigned long cycleFrames = 128;
constexpr std::int64_t firstBufferTimeoutNs = 1'500'000'000;
constexpr std::int64_t waitStepNs = 5'000'000;
constexpr std::uint32_t frameBytes = sizeof(std::int16_t);

struct Stream {
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_stream* stream = nullptr;
    spa_hook listener{};
    FillDeviceBuffer fill = nullptr;
    std::atomic<bool> playing{false};  // PipeWire asked for a buffer
    std::atomic<bool> failed{false};
    std::atomic<bool> realTime{false};
    std::atomic<std::uint32_t> firstFrames{0};
};

Stream s;
bool libraryInitialized = false;

void fillOne(void*) {
    pw_buffer* b = pw_stream_dequeue_buffer(s.stream);
    // No buffer is free: this cycle passes without asking fill for samples.
    if (b == nullptr) return;
    spa_data& d = b->buffer->datas[0];
    std::uint32_t frames = 0;
    if (d.data != nullptr) {
        frames = d.maxsize / frameBytes;
        // A request of 0 means PipeWire suggests no size, and the whole buffer is filled. With
        // maxsize 2048 there is room for 1024 frames; a request of 128 cuts that to 128, so size
        // below becomes 256 bytes.
        if (b->requested != 0) frames = std::min<std::uint64_t>(frames, b->requested);
        s.fill(std::span(static_cast<std::int16_t*>(d.data), frames));
    }
    d.chunk->offset = 0;
    d.chunk->stride = frameBytes;
    d.chunk->size = frames * frameBytes;
    pw_stream_queue_buffer(s.stream, b);
    // Done for the first buffer only. playing is stored last, with release, so that the opener,
    // once it sees it set, also sees realTime and firstFrames.
    if (!s.playing.load(std::memory_order_relaxed)) {
        s.realTime.store(runsRealTime());
        s.firstFrames.store(frames);
        s.playing.store(true, std::memory_order_release);
    }
}

void stateChanged(void*, pw_stream_state, pw_stream_state state, const char*) {
    // Lets waitForFirstBuffer give up at its next step instead of waiting out the timeout.
    if (state == PW_STREAM_STATE_ERROR) s.failed.store(true);
}

// PipeWire keeps a pointer to this table, not a copy, so it has to live as long as the stream.
const pw_stream_events events = [] {
    pw_stream_events e{};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.state_changed = stateChanged;
    e.process = fillOne;
    return e;
}();

pw_properties* streamProperties() {
    char latency[32];
    std::snprintf(latency, sizeof latency, "%lu/%d", cycleFrames, sampleRate);
    return pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback",
                             PW_KEY_NODE_LATENCY, latency, PW_KEY_NODE_NAME, "zam-morse",
                             PW_KEY_APP_NAME, "ZAM-Morse", nullptr);
}

// Needs the loop's lock, as the loop thread already runs. On failure the objects made so far stay
// in s for closePipeWireStream to free.
bool connect() {
    // client-rt.conf: the library's data thread real-time, through RealtimeKit where the user
    // may not set it himself.
    s.context = pw_context_new(pw_thread_loop_get_loop(s.loop),
                               pw_properties_new(PW_KEY_CONFIG_NAME, "client-rt.conf", nullptr), 0);
    if (s.context == nullptr) return false;
    s.core = pw_context_connect(s.context, nullptr, 0);
    if (s.core == nullptr) return false;
    s.stream = pw_stream_new(s.core, "Morse", streamProperties());
    if (s.stream == nullptr) return false;
    pw_stream_add_listener(s.stream, &s.listener, &events, nullptr);
    spa_audio_info_raw format{};
    format.format = SPA_AUDIO_FORMAT_S16;
    format.rate = sampleRate;
    format.channels = 1;
    format.position[0] = SPA_AUDIO_CHANNEL_MONO;
    std::uint8_t buffer[512];
    spa_pod_builder builder{};
    spa_pod_builder_init(&builder, buffer, sizeof buffer);
    const spa_pod* params[] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &format)};
    // RT_PROCESS makes PipeWire call fillOne on its real-time data thread, so the fill function
    // must not block; MAP_BUFFERS provides the memory behind d.data.
    const auto flags = static_cast<pw_stream_flags>(
        PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
    return pw_stream_connect(s.stream, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, params, 1) == 0;
}

std::int64_t monotonicNs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// A successful connect only begins the negotiation, and without a sink a buffer may never be asked
// for, so this polls every 5 ms for about 1.5 s.
bool waitForFirstBuffer() {
    const timespec step{0, waitStepNs};
    for (const std::int64_t end = monotonicNs() + firstBufferTimeoutNs;
         !s.playing.load(std::memory_order_acquire); nanosleep(&step, nullptr))
        if (s.failed.load() || monotonicNs() > end) return false;
    return true;
}

double delayMs() {
    pw_time t{};
    pw_thread_loop_lock(s.loop);
    // The denominator is 0 while the stream has no clock yet; the test avoids dividing by it. A
    // delay of 256 at a rate of 1/48000 gives 5.3 ms.
    const bool known = pw_stream_get_time_n(s.stream, &t, sizeof t) == 0 && t.rate.denom != 0;
    pw_thread_loop_unlock(s.loop);
    return known ? 1000.0 * static_cast<double>(t.delay) * t.rate.num / t.rate.denom : 0;
}

}  // namespace

bool openPipeWireStream(FillDeviceBuffer fill, DeviceStreamInfo& info) {
    const AudioThreadSignalMask mask;
    pw_init(nullptr, nullptr);
    libraryInitialized = true;
    s.fill = fill;
    s.playing.store(false);
    s.failed.store(false);
    s.loop = pw_thread_loop_new("zam-morse-sound", nullptr);
    if (s.loop == nullptr || pw_thread_loop_start(s.loop) != 0) {
        closePipeWireStream();
        return false;
    }
    pw_thread_loop_lock(s.loop);
    const bool connected = connect();
    // Released before the wait: the loop thread needs the lock to finish the negotiation that
    // leads to the first buffer.
    pw_thread_loop_unlock(s.loop);
    if (!connected || !waitForFirstBuffer()) {
        closePipeWireStream();
        return false;
    }
    info.system = SoundSystem::pipeWire;
    info.device = "the default sink";
    info.framesPerBuffer = s.firstFrames.load();
    info.outputLatencyMs = delayMs() + 1000.0 * info.framesPerBuffer / sampleRate;
    info.realTime = s.realTime.load();
    return true;
}

void closePipeWireStream() {
    // The loop stops first, and without its lock held, so that its thread runs no callbacks during
    // the teardown. The rest goes in reverse order of creation, with the loop last because the
    // context uses it.
    if (s.loop != nullptr) pw_thread_loop_stop(s.loop);
    if (s.stream != nullptr) pw_stream_destroy(s.stream);
    if (s.core != nullptr) pw_core_disconnect(s.core);
    if (s.context != nullptr) pw_context_destroy(s.context);
    if (s.loop != nullptr) pw_thread_loop_destroy(s.loop);
    s.stream = nullptr;
    s.core = nullptr;
    s.context = nullptr;
    s.loop = nullptr;
    // Balances the one pw_init of an open, so a second close does nothing.
    if (libraryInitialized) pw_deinit();
    libraryInitialized = false;
}
