/*
 * Plays sound through a single PipeWire stream, kept with its counters in `s`. Opening resets that
 * state, connects, then polls until the data thread has filled a first buffer; from then on
 * fillOne serves each request and counts late ones. Atomics carry what the callbacks find to the
 * caller's thread. Lengthening and pausing take the loop's lock and need an open stream.
 */
#include "platform/real/sound/pipewire_stream.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "platform/real/process/monotonic_clock.h"
#include "platform/real/sound/pipewire_connection.h"
#include "platform/real/sound/tone_renderer.h"

namespace {

// The graph cycle asked for: 2.7 ms. PipeWire runs its graph at the smallest cycle any stream
// asks for, within the server's own limits.
constexpr unsigned long cycleFrames = 128;
constexpr unsigned long longestCycleFrames = 1024;  // 21.3 ms
// A cycle that comes this much later than the one before has most likely missed its turn.
constexpr double lateCycles = 2.5;
constexpr std::int64_t firstBufferTimeoutNs = 1'500'000'000;
constexpr std::int64_t waitStepNs = 5'000'000;
constexpr std::uint32_t frameBytes = sizeof(std::int16_t);

struct Stream {
    PipeWireConnection connection;
    FillDeviceBuffer fill = nullptr;
    std::atomic<bool> playing{false};  // PipeWire asked for a buffer
    std::atomic<bool> failed{false};
    std::atomic<bool> realTime{false};
    std::atomic<std::uint32_t> firstFrames{0};
    std::atomic<long> lateCycles{0};
    std::int64_t lastCycleNs = 0;  // the data thread's own
    unsigned long askedFrames = cycleFrames;
};

Stream s;

// PipeWire tells a client nothing of the cycles its node missed: a late call stands for one.
void countLateCycle(std::uint32_t frames) {
    const std::int64_t now = monotonicClockNs();
    const double cycleNs = 1e9 * frames / sampleRate;
    // With 128 frames at 48 kHz a cycle is 2.67 ms, so a gap above 6.67 ms counts. Zero in
    // lastCycleNs means there is no earlier cycle to measure from.
    if (s.lastCycleNs != 0 && frames != 0 && double(now - s.lastCycleNs) > lateCycles * cycleNs)
        s.lateCycles.fetch_add(1, std::memory_order_relaxed);
    s.lastCycleNs = now;
}

void fillOne(void*) {
    pw_buffer* b = pipewire::pw_stream_dequeue_buffer(s.connection.stream);
    if (b == nullptr) return;
    spa_data& d = b->buffer->datas[0];
    std::uint32_t frames = 0;
    if (d.data != nullptr) {
        // Room in samples, cut to what PipeWire asks for; a request of 0 names no amount, so the
        // whole buffer is filled. 8192 bytes hold 4096 samples, of which a request for 128 takes
        // 128.
        frames = d.maxsize / frameBytes;
        if (b->requested != 0) frames = std::min<std::uint64_t>(frames, b->requested);
        s.fill(std::span(static_cast<std::int16_t*>(d.data), frames));
    }
    // Also done without mapped memory: the buffer then goes back with size 0 instead of being lost
    // to the stream.
    d.chunk->offset = 0;
    d.chunk->stride = frameBytes;
    d.chunk->size = frames * frameBytes;
    pipewire::pw_stream_queue_buffer(s.connection.stream, b);
    countLateCycle(frames);
    // First buffer only. `playing` is stored last, with release, so that the opener, which loads
    // it with acquire, finds the two values before it already set.
    if (!s.playing.load(std::memory_order_relaxed)) {
        s.realTime.store(runsRealTime());
        s.firstFrames.store(frames);
        s.playing.store(true, std::memory_order_release);
    }
}

void stateChanged(void*, pw_stream_state, pw_stream_state state, const char*) {
    if (state == PW_STREAM_STATE_ERROR) s.failed.store(true);
}

// The listener keeps a pointer to this table, so it has to outlive the stream.
const pw_stream_events events = [] {
    pw_stream_events e{};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.state_changed = stateChanged;
    e.process = fillOne;
    return e;
}();

// A fraction of a second as PipeWire expects it: 128 frames at 48 kHz become "128/48000".
std::string latencyProperty(unsigned long frames) {
    char latency[32];
    std::snprintf(latency, sizeof latency, "%lu/%d", frames, sampleRate);
    return latency;
}

pw_properties* streamProperties() {
    const std::string latency = latencyProperty(cycleFrames);
    return pipewire::pw_properties_new(
        PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback", PW_KEY_NODE_LATENCY,
        latency.c_str(), PW_KEY_NODE_NAME, "zam-morse", PW_KEY_APP_NAME, "ZAM-Morse", nullptr);
}

// Looks every 5 ms and gives up after 1.5 s, or sooner once stateChanged has reported an error.
bool waitForFirstBuffer() {
    for (const std::int64_t end = monotonicClockNs() + firstBufferTimeoutNs;
         !s.playing.load(std::memory_order_acquire); sleepNs(waitStepNs))
        if (s.failed.load() || monotonicClockNs() > end) return false;
    return true;
}

}  // namespace

bool openPipeWireStream(FillDeviceBuffer fill, DeviceStreamInfo& info) {
    // Must come first: streamProperties() already calls through the loaded pointers.
    if (!pipewire::load()) return false;
    // Threads inherit the signal mask of the one that starts them, so this has to stand before the
    // connect.
    const AudioThreadSignalMask mask;
    // Reset before connecting, because fillOne can run before the connect call returns.
    s.fill = fill;
    s.playing.store(false);
    s.failed.store(false);
    s.lateCycles.store(0);
    s.lastCycleNs = 0;
    s.askedFrames = cycleFrames;
    if (!connectPipeWireStream(s.connection, PW_DIRECTION_OUTPUT, streamProperties(), events,
                               nullptr)) {
        info.problem = "no PipeWire server answers";
        return false;
    }
    if (!waitForFirstBuffer()) {
        info.problem = s.failed.load() ? "the PipeWire server refused the stream"
                                       : "the PipeWire server asked for no samples";
        closePipeWireStream();
        return false;
    }
    info.device = "the default sink";
    info.framesPerBuffer = s.firstFrames.load();
    // The reported delay plus one buffer's length: 128 frames add 2.67 ms.
    info.outputLatencyMs =
        pipeWireStreamDelayMs(s.connection) + 1000.0 * info.framesPerBuffer / sampleRate;
    info.realTime = s.realTime.load();
    return true;
}

long pipeWireLateCycles() {
    return s.lateCycles.load(std::memory_order_relaxed);
}

// The steps are 256, 512 and 1024 frames, returning 5.33, 10.67 and 21.33 ms; the next call
// changes nothing and returns 0. The result is the length asked for, not one read back from the
// server.
double lengthenPipeWireStream() {
    if (s.askedFrames >= longestCycleFrames) return 0;
    s.askedFrames *= 2;
    const std::string latency = latencyProperty(s.askedFrames);
    const spa_dict_item items[] = {SPA_DICT_ITEM_INIT(PW_KEY_NODE_LATENCY, latency.c_str())};
    const spa_dict dict = SPA_DICT_INIT_ARRAY(items);
    pipewire::pw_thread_loop_lock(s.connection.loop);
    pipewire::pw_stream_update_properties(s.connection.stream, &dict);
    pipewire::pw_thread_loop_unlock(s.connection.loop);
    return 1000.0 * s.askedFrames / sampleRate;
}

void setPipeWireStreamPlaying(bool playing) {
    s.lastCycleNs = 0;  // a pause is no late cycle
    pipewire::pw_thread_loop_lock(s.connection.loop);
    pipewire::pw_stream_set_active(s.connection.stream, playing);
    pipewire::pw_thread_loop_unlock(s.connection.loop);
}

void closePipeWireStream() {
    closePipeWireConnection(s.connection);
}
