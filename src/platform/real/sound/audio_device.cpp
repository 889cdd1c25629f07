#include "platform/real/sound/audio_device.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/log.h"
#include "platform/real/process/monotonic_clock.h"
#include "platform/real/sound/pipewire_stream.h"
#include "platform/real/sound/portaudio_stream.h"
#include "platform/real/sound/pulse_stream.h"
#include "platform/real/sound/tone_renderer.h"

namespace {

constexpr std::size_t ringSamples = 1 << 15;  // 0.68 s, far more than the lead
constexpr std::uint64_t leadSamples = 20 * samplesPerMs;
// Beyond one device period, so that the ring never runs short when the device takes a period.
constexpr std::uint64_t leadMarginSamples = 10 * samplesPerMs;
constexpr std::int64_t nsPerSecond = 1'000'000'000;
constexpr std::int64_t stallNs = 250'000'000;
constexpr std::int64_t waitStepNs = 1'000'000;
constexpr std::int64_t retryNs = 1'000'000'000;
// Without real-time rights a busy machine makes the stream miss its turn now and then: after
// this many underruns within a minute it asks for a longer period, which costs a few
// milliseconds of latency instead of sound. A real-time stream keeps its short period (its
// rare underruns come from the server, which a longer period helped little against the cost).
constexpr long underrunsBeforeLengthening = 2;
constexpr std::int64_t underrunWindowNs = 60'000'000'000;
// A quiet stream is stopped only once what the server holds has surely played.
constexpr double quietMarginMs = 50;

// One way of reaching the sound system, chosen once when the device opens.
struct DeviceBackend {
    const char* name;
    bool (*open)(FillDeviceBuffer fill, DeviceStreamInfo& info);
    void (*setPlaying)(bool playing);
    long (*underflows)();
    double (*lengthen)();  // a longer period after underruns: its latency in ms, 0 when none
    void (*close)();
};

double notLengthened() {
    return 0;
}

constexpr DeviceBackend pipeWireBackend{
    "PipeWire",         openPipeWireStream,     setPipeWireStreamPlaying,
    pipeWireLateCycles, lengthenPipeWireStream, closePipeWireStream};
constexpr DeviceBackend pulseBackend{"PulseAudio",    openPulseStream,     setPulseStreamPlaying,
                                     pulseUnderflows, lengthenPulseStream, closePulseStream};
constexpr DeviceBackend portAudioBackend{
    "PortAudio",         openPortAudioStream, setPortAudioStreamPlaying,
    portAudioUnderflows, notLengthened,       closePortAudioStream};

constexpr const DeviceBackend* serversOwnFirst[] = {&pipeWireBackend, &pulseBackend,
                                                    &portAudioBackend};
constexpr const DeviceBackend* portAudioOnly[] = {&portAudioBackend};

std::span<const DeviceBackend* const> backendsFor(DeviceRoute route) {
    if (route == DeviceRoute::portAudio) return portAudioOnly;
    return serversOwnFirst;
}

struct Ring {
    std::vector<std::int16_t> samples = std::vector<std::int16_t>(ringSamples);
    std::atomic<std::uint64_t> written{0};
    std::atomic<std::uint64_t> read{0};
    std::atomic<bool> starved{false};
};

// When the device last took a period, and how much: between two periods the program's lead
// is counted from where the speaker is by the clock, not from the ring's read position, which
// moves a whole period at once. The program thus runs in even steps of its own, and the hand
// key is read every millisecond, not in bursts after each period (a seqlock: the callback
// writes, the program reads).
struct DrainClock {
    std::atomic<std::uint32_t> sequence{0};
    std::atomic<std::int64_t> ns{0};
    std::atomic<std::uint64_t> readAfter{0};
    std::atomic<std::uint64_t> frames{0};
};

// The hand key's tone: the program sets the state, the callback renders it with its own
// renderer, so an edge sounds in the next buffer instead of behind the ring's lead.
struct SideTone {
    std::atomic<int> hz{0};
    ToneRenderer renderer;  // the callback's own
};

enum class DeviceState { closed, opening, playing, lost };

// The program's thread writes the ring and reads the state; the opener thread opens the
// device (at the start, and again after a stall) and touches the stream only while the state
// is not `playing`.
struct Device {
    std::atomic<DeviceState> state{DeviceState::closed};
    const DeviceBackend* backend = nullptr;
    DeviceStreamInfo info;
    std::thread opener;
    std::atomic<bool> closing{false};
    std::atomic<bool> closingStalled{false};  // the opener is in a stalled stream's close
    bool streamRunning = false;               // not stopped while quiet
    std::int64_t lastWriteNs = 0;
    long earlierUnderflows = 0;  // of the streams before a reopening
    std::int64_t underrunWindowStartNs = 0;
    long underrunsAtWindowStart = 0;
};

Ring ring;
DrainClock drainClock;
SideTone sideTone;
Device device;

void playFromRing(std::int16_t* out, unsigned long frames) {
    const std::uint64_t r = ring.read.load(std::memory_order_relaxed);
    const std::uint64_t available = ring.written.load(std::memory_order_acquire) - r;
    const std::uint64_t n = std::min<std::uint64_t>(available, frames);
    for (std::uint64_t i = 0; i < n; ++i) out[i] = ring.samples[(r + i) % ringSamples];
    std::fill(out + n, out + frames, std::int16_t{0});
    if (n < frames) ring.starved.store(true, std::memory_order_relaxed);
    ring.read.store(r + n, std::memory_order_release);
}

void markDrain(std::size_t frames) {
    const std::uint32_t s = drainClock.sequence.load(std::memory_order_relaxed);
    drainClock.sequence.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    drainClock.ns.store(monotonicClockNs(), std::memory_order_relaxed);
    drainClock.readAfter.store(ring.read.load(std::memory_order_relaxed),
                               std::memory_order_relaxed);
    drainClock.frames.store(frames, std::memory_order_relaxed);
    drainClock.sequence.store(s + 2, std::memory_order_release);
}

// Called by the stream for every buffer, in its own thread.
void fillBuffer(std::span<std::int16_t> out) {
    playFromRing(out.data(), out.size());
    markDrain(out.size());
    setRendererTone(sideTone.renderer, sideTone.hz.load(std::memory_order_relaxed));
    mixTone(sideTone.renderer, out);
}

std::uint64_t queued() {
    return ring.written.load(std::memory_order_relaxed) - ring.read.load(std::memory_order_acquire);
}

struct Drain {
    std::int64_t ns = 0;
    std::uint64_t readAfter = 0, frames = 0;
};

Drain lastDrain() {
    for (;;) {
        const std::uint32_t before = drainClock.sequence.load(std::memory_order_acquire);
        const Drain d{drainClock.ns.load(std::memory_order_relaxed),
                      drainClock.readAfter.load(std::memory_order_relaxed),
                      drainClock.frames.load(std::memory_order_relaxed)};
        std::atomic_thread_fence(std::memory_order_acquire);
        if ((before & 1) == 0 && drainClock.sequence.load(std::memory_order_relaxed) == before)
            return d;
    }
}

// Queued from where the speaker is: the last period taken plays out over one period.
std::uint64_t queuedBehindTheSpeaker() {
    const Drain d = lastDrain();
    const std::uint64_t written = ring.written.load(std::memory_order_relaxed);
    if (d.ns == 0 || d.readAfter < d.frames) return queued();
    const auto elapsed =
        static_cast<std::uint64_t>((monotonicClockNs() - d.ns) * sampleRate / nsPerSecond);
    const std::uint64_t played = d.readAfter - d.frames + std::min(elapsed, d.frames);
    return written > played ? written - played : 0;
}

std::uint64_t programLead() {
    return std::max(leadSamples,
                    drainClock.frames.load(std::memory_order_relaxed) + leadMarginSamples);
}

// Waits while more than `limit` samples are queued; false when the device stopped taking them.
bool waitUntilQueuedAtMost(std::uint64_t limit, std::uint64_t (*measure)() = queued) {
    std::uint64_t lastRead = ring.read.load(std::memory_order_acquire);
    std::int64_t lastProgress = monotonicClockNs();
    while (measure() > limit) {
        sleepNs(waitStepNs);
        const std::uint64_t r = ring.read.load(std::memory_order_acquire);
        const std::int64_t now = monotonicClockNs();
        if (r != lastRead) {
            lastRead = r;
            lastProgress = now;
        } else if (now - lastProgress > stallNs) {
            return false;
        }
    }
    return true;
}

// What a student hears lags the key by about this much: it goes to the log.
void logDevice() {
    const DeviceStreamInfo& i = device.info;
    char line[512];
    std::snprintf(
        line, sizeof line,
        "sound: %s plays, device \"%s\", %d Hz, %lu frames a buffer, output latency %.1f ms, "
        "%s",
        device.backend->name, i.device.c_str(), sampleRate, i.framesPerBuffer, i.outputLatencyMs,
        i.realTime ? "audio threads real-time"
                   : "audio threads not real-time (no permission for it)");
    logLine(line);
}

bool openStream(const DeviceBackend& backend) {
    device.info = DeviceStreamInfo{};
    device.underrunWindowStartNs = 0;
    device.underrunsAtWindowStart = 0;
    if (!backend.open(fillBuffer, device.info)) return false;
    device.backend = &backend;
    device.streamRunning = true;
    return true;
}

// Each sound system tried is logged with the reason it does not play; the one that plays with
// its figures, or that none does.
bool openFirstOf(DeviceRoute route) {
    std::string tried;
    for (const DeviceBackend* backend : backendsFor(route)) {
        tried += std::string(tried.empty() ? "" : ", ") + backend->name;
        if (openStream(*backend)) {
            logDevice();
            return true;
        }
        logLine(std::string("sound: ") + backend->name + " does not play: " +
                (device.info.problem.empty() ? "it gives no reason" : device.info.problem));
    }
    logLine("no sound: none of " + tried +
            " plays (reasons above); the program goes on silent, its timing kept");
    return false;
}

// Said before any sound library runs, so that the log opens with the program's own words.
void logSoundSystemsTried(DeviceRoute route) {
    std::string names;
    for (const DeviceBackend* backend : backendsFor(route))
        names += std::string(names.empty() ? "" : ", then ") + backend->name;
    logLine("sound: the sound card, through " + names);
}

void resetDevice() {
    sideTone.hz.store(0);
    sideTone.renderer = ToneRenderer{};
    ring.read.store(ring.written.load());
    drainClock.ns.store(0);  // no stream takes from the ring now
    device.backend = nullptr;
    device.closing.store(false);
    device.earlierUnderflows = 0;
}

void finishOpening() {
    if (device.opener.joinable() && device.state.load() != DeviceState::opening &&
        device.state.load() != DeviceState::lost)
        device.opener.join();
}

// In the opener thread: the stalled stream is closed (PortAudio's may hang there; the program
// goes on meanwhile), then opened again every second until it plays or the device closes.
void reopen() {
    const AudioThreadSignalMask mask;
    device.earlierUnderflows += device.backend->underflows();
    device.closingStalled.store(true);
    device.backend->close();
    device.closingStalled.store(false);
    ring.read.store(ring.written.load());
    drainClock.ns.store(0);  // no stream takes from the ring now
    while (!device.closing.load()) {
        if (openStream(*device.backend)) {
            logLine(std::string("the sound through ") + device.backend->name + " plays again");
            logDevice();
            device.state.store(DeviceState::playing);
            return;
        }
        for (std::int64_t waited = 0; waited < retryNs && !device.closing.load();
             waited += waitStepNs * 10)
            sleepNs(waitStepNs * 10);
    }
}

void loseStream() {
    logLine(std::string("the sound through ") + device.backend->name +
            " took no samples for a quarter of a second; the stream is opened again, silent "
            "until it plays");
    if (device.opener.joinable()) device.opener.join();
    device.state.store(DeviceState::lost);
    device.opener = std::thread(reopen);
}

void lengthenAfterUnderruns() {
    if (device.info.realTime) return;
    const long underruns = device.backend->underflows();
    const std::int64_t now = monotonicClockNs();
    const bool windowOver = now - device.underrunWindowStartNs > underrunWindowNs;
    if (!windowOver && underruns - device.underrunsAtWindowStart < underrunsBeforeLengthening)
        return;
    if (!windowOver) {
        if (const double ms = device.backend->lengthen(); ms > 0) {
            device.info.outputLatencyMs += ms / 2;  // the added half of the new period
            char line[200];
            std::snprintf(line, sizeof line,
                          "sound: %ld underruns within a minute and no real-time rights; the "
                          "stream's period grows to %.1f ms",
                          underruns - device.underrunsAtWindowStart, ms);
            logLine(line);
        }
    }
    device.underrunWindowStartNs = now;
    device.underrunsAtWindowStart = underruns;
}

void startStream() {
    if (device.streamRunning) return;
    device.backend->setPlaying(true);
    device.streamRunning = true;
}

bool playing() {
    finishOpening();
    return device.state.load(std::memory_order_acquire) == DeviceState::playing;
}

}  // namespace

bool openAudioDevice(DeviceRoute route) {
    resetDevice();
    logSoundSystemsTried(route);
    const bool open = openFirstOf(route);
    device.state.store(open ? DeviceState::playing : DeviceState::closed);
    return open;
}

void startOpeningAudioDevice(DeviceRoute route) {
    resetDevice();
    logSoundSystemsTried(route);
    device.state.store(DeviceState::opening);
    device.opener = std::thread([route] {
        const AudioThreadSignalMask mask;
        device.state.store(openFirstOf(route) ? DeviceState::playing : DeviceState::closed);
    });
}

bool audioDeviceOpening() {
    return device.state.load() == DeviceState::opening;
}

bool waitForAudioDevice() {
    if (device.state.load() == DeviceState::opening) device.opener.join();
    return playing();
}

bool audioDeviceAbsent() {
    finishOpening();
    return device.state.load() == DeviceState::closed;
}

bool writeAudioDevice(std::span<const std::int16_t> samples) {
    if (!playing()) return false;
    startStream();
    ring.starved.store(false, std::memory_order_relaxed);
    for (std::size_t done = 0; done < samples.size();) {
        // Room for one more piece; the lead keeps the ring far from full.
        const std::size_t n = std::min<std::size_t>(samples.size() - done, ringSamples / 2);
        if (!waitUntilQueuedAtMost(ringSamples - n)) break;
        const std::uint64_t w = ring.written.load(std::memory_order_relaxed);
        for (std::size_t i = 0; i < n; ++i) ring.samples[(w + i) % ringSamples] = samples[done + i];
        ring.written.store(w + n, std::memory_order_release);
        done += n;
    }
    device.lastWriteNs = monotonicClockNs();
    if (waitUntilQueuedAtMost(programLead(), queuedBehindTheSpeaker)) {
        lengthenAfterUnderruns();
        return true;
    }
    loseStream();
    return false;
}

void setAudioDeviceSideTone(int hz) {
    sideTone.hz.store(hz, std::memory_order_relaxed);
    if (hz != 0 && playing()) startStream();
}

void quietAudioDevice() {
    if (!playing() || !device.streamRunning || queued() != 0 || sideTone.hz.load() != 0) return;
    const double quietMs = (monotonicClockNs() - device.lastWriteNs) / 1e6;
    if (quietMs < device.info.outputLatencyMs + quietMarginMs) return;
    device.backend->setPlaying(false);
    device.streamRunning = false;
}

bool audioDeviceRunning() {
    return playing() && device.streamRunning;
}

double audioDeviceOutputLatencyMs() {
    return playing() ? device.info.outputLatencyMs : 0;
}

bool audioDeviceRealTime() {
    return playing() && device.info.realTime;
}

std::string audioDeviceSoundSystem() {
    return playing() ? device.backend->name : "";
}

long audioDeviceUnderflows() {
    return playing() ? device.earlierUnderflows + device.backend->underflows() : 0;
}

bool audioDeviceStarved() {
    return ring.starved.load(std::memory_order_relaxed);
}

void closeAudioDevice() {
    device.closing.store(true);
    if (device.state.load() == DeviceState::opening) device.opener.join();
    finishOpening();
    if (device.state.load() == DeviceState::lost) {
        // A stalled stream may hang in its close: it is left to the end of the process.
        if (device.closingStalled.load()) {
            device.opener.detach();
        } else {
            device.opener.join();
        }
        if (device.state.load() != DeviceState::playing) {
            device.state.store(DeviceState::closed);
            return;
        }
    }
    if (device.state.load() != DeviceState::playing) return;
    if (waitUntilQueuedAtMost(0)) {
        sleepNs(static_cast<std::int64_t>((device.info.outputLatencyMs + 10) * 1e6));
        if (audioDeviceUnderflows() > 0)
            logLine("the sound device ran short of samples " +
                    std::to_string(audioDeviceUnderflows()) + " times");
        device.backend->close();
    }
    device.state.store(DeviceState::closed);
}
