#include "platform/real/sound/audio_output.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/log.h"
#include "platform/real/process/exit_guard.h"
#include "platform/real/process/monotonic_clock.h"
#include "platform/real/sound/audio_device.h"
#include "platform/real/sound/band_conditions.h"
#include "platform/real/sound/tone_renderer.h"
#include "platform/real/sound/wav_file.h"

namespace {

constexpr int chunkSamples = 10 * samplesPerMs;  // rendered and written in 10 ms pieces
// The decoder's side tone sounds the lead after the key moves (plus half an edge), so it stays
// well inside 15 ms; screen work between two characters takes far less, so the paced sinks
// never fall behind.
constexpr std::int64_t leadNs = pacedSinkLeadMs * 1'000'000LL;
constexpr std::int64_t nsPerSecond = 1'000'000'000;

struct AudioOutput {
    SinkKind kind = SinkKind::none;
    ToneRenderer renderer;
    BandRenderer band;
    WavFile wav;
    std::string wavPath;
    bool recordingStopped = false;  // a write failed: nothing more goes to the file
    std::int64_t timeline = 0;      // samples since the sink opened
    std::int64_t startNs = 0;       // monotonic time of sample 0 (clock-paced sinks)
    bool deviceTook = true;         // the device took the last samples; else the clock paces
    double sampleCarry = 0;         // exact delays: asked minus rendered, within half a sample
};

AudioOutput out;
std::string recordingProblem;

std::int64_t timeOfSample(std::int64_t sample) {
    return out.startNs + sample * nsPerSecond / sampleRate;
}

// A time already past needs no sleep: the kernel would still switch away and back.
void sleepUntil(std::int64_t ns) {
    while (monotonicClockNs() < ns && !sleepUntilNs(ns))
        if (exitSignalPending()) return;
}

bool clockPaced() {
    return out.kind == SinkKind::wavPaced || out.kind == SinkKind::none ||
           (out.kind == SinkKind::device && !out.deviceTook);
}

// While the device opens or is opened again, the clock paces the program from where it is.
void writeToDevice(std::span<const std::int16_t> samples) {
    // The first tone waits for the device that is still opening: it is heard whole.
    if (out.renderer.edge > 0 && audioDeviceOpening()) waitForAudioDevice();
    const bool took = writeAudioDevice(samples);
    if (!took && out.deviceTook)
        out.startNs = monotonicClockNs() - out.timeline * nsPerSecond / sampleRate;
    out.deviceTook = took;
}

// A write that fails (full disk, file-size limit) ends the recording; the timeline and the
// pacing go on. It is logged now and told again when the program has left the screen.
void record(std::span<const std::int16_t> samples) {
    if (out.recordingStopped) return;
    errno = 0;
    if (appendWav(out.wav, samples)) return;
    const int error = errno != 0 ? errno : EIO;
    out.recordingStopped = true;
    char line[512];
    std::snprintf(line, sizeof line, "the recording to %s stopped after %.1f s: %s.",
                  out.wavPath.c_str(), static_cast<double>(out.wav.samples) / sampleRate,
                  std::strerror(error));
    recordingProblem = line;
    logLine(recordingProblem);
}

void writeToSink(std::span<const std::int16_t> samples) {
    switch (out.kind) {
        case SinkKind::device:
            writeToDevice(samples);
            break;
        case SinkKind::wavPaced:
        case SinkKind::wavFast:
            record(samples);
            break;
        case SinkKind::none:
            break;
    }
    out.timeline += static_cast<std::int64_t>(samples.size());
    if (clockPaced()) sleepUntil(timeOfSample(out.timeline) - leadNs);
}

// A tone that sounds when the recording has to catch up with the clock (after a stall) ends
// with its normal edge, not in one sample: a hard cut clicks.
void recordFallingEdge() {
    const int held = out.renderer.stateHz;
    setRendererTone(out.renderer, 0);
    std::array<std::int16_t, edgeSamples> fall;
    const auto n = static_cast<std::size_t>(out.renderer.edge);
    renderTone(out.renderer, std::span(fall).first(n));
    mixBand(out.band, std::span(fall).first(n), out.renderer.soundingHz);
    record(std::span(fall).first(n));
    out.timeline += static_cast<std::int64_t>(n);
    setRendererTone(out.renderer, held);
}

// When the program comes back after a wait longer than the lead, the speaker has played
// silence meanwhile: a paced sink records that silence, and the next tone starts with an edge.
// While the program waits for input, the silence is written in pieces of at least `least`.
void catchUpWithClock(std::int64_t least = 0) {
    if (out.kind == SinkKind::device && out.deviceTook) {
        if (audioDeviceStarved()) interruptTone(out.renderer);
        return;
    }
    if (!clockPaced()) return;
    const std::int64_t wallSample = (monotonicClockNs() - out.startNs) * sampleRate / nsPerSecond;
    if (wallSample - out.timeline <= least) return;
    if (out.kind == SinkKind::wavPaced) {
        recordFallingEdge();
        // The band goes on while the program waits (a pause): it is heard, so it is recorded.
        std::array<std::int16_t, chunkSamples> quiet;
        while (out.timeline < wallSample) {
            const auto n = std::min<std::int64_t>(chunkSamples, wallSample - out.timeline);
            const auto piece = std::span(quiet).first(static_cast<std::size_t>(n));
            std::fill(piece.begin(), piece.end(), std::int16_t{0});
            mixBand(out.band, piece, out.renderer.soundingHz);
            record(piece);
            out.timeline += n;
        }
    } else {
        interruptTone(out.renderer);
    }
    out.timeline = std::max(out.timeline, wallSample);
}

void render(std::int64_t samples) {
    std::array<std::int16_t, chunkSamples> buffer;
    while (samples > 0 && !exitSignalPending()) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(samples, chunkSamples));
        renderTone(out.renderer, std::span(buffer).first(n));
        mixBand(out.band, std::span(buffer).first(n), out.renderer.soundingHz);
        writeToSink(std::span(buffer).first(n));
        samples -= static_cast<std::int64_t>(n);
    }
}

}  // namespace

namespace {

struct NamedSink {
    const char* name;
    SinkChoice choice;
};
const NamedSink namedSinks[] = {
    {"device", {SinkKind::device, {}}},
    {"portaudio", {SinkKind::device, {}, DeviceRoute::portAudio}},
    {"none", {SinkKind::none, {}}},
};

struct FileSink {
    const char* prefix;
    SinkKind kind;
};
constexpr FileSink fileSinks[] = {{"wav:", SinkKind::wavPaced}, {"wav-fast:", SinkKind::wavFast}};

}  // namespace

std::optional<SinkChoice> parseAudioSetting(const std::string& setting) {
    for (const FileSink& f : fileSinks) {
        const std::string prefix = f.prefix;
        if (setting.starts_with(prefix) && setting.size() > prefix.size())
            return SinkChoice{f.kind, setting.substr(prefix.size())};
    }
    for (const NamedSink& n : namedSinks)
        if (setting == n.name) return n.choice;
    return std::nullopt;
}

std::string audioSettingProblem(const std::string& setting) {
    if (parseAudioSetting(setting)) return {};
    std::string choices;
    for (const NamedSink& n : namedSinks) choices += std::string(n.name) + ", ";
    for (const FileSink& f : fileSinks) choices += std::string(f.prefix) + "PATH, ";
    choices.resize(choices.size() - 2);
    return "unknown audio setting \"" + setting + "\" (the choices: " + choices +
           "); using device.";
}

std::string openAudio(const std::string& setting) {
    const SinkChoice choice = parseAudioSetting(setting).value_or(SinkChoice{});
    out = AudioOutput{};
    recordingProblem.clear();
    out.kind = choice.kind;
    out.wavPath = choice.path;
    out.startNs = monotonicClockNs();
    if (out.kind == SinkKind::device) startOpeningAudioDevice(choice.route);
    if (out.kind == SinkKind::none) logLine("sound: none (audio = none): silent, its timing kept");
    if (out.kind != SinkKind::wavPaced && out.kind != SinkKind::wavFast) return {};
    logLine("sound: no sound card, recorded to " + choice.path +
            (out.kind == SinkKind::wavPaced ? " in real time" : " as fast as it is made"));
    bool notRegular = false;
    if (openWav(out.wav, choice.path, &notRegular)) return {};
    out.kind = SinkKind::none;
    const std::string reason = notRegular ? "it is not a regular file" : std::strerror(errno);
    return "cannot record to " + choice.path + ": " + reason + ".";
}

const std::string& audioRecordingProblem() {
    return recordingProblem;
}

SinkKind audioSinkKind() {
    if (out.kind == SinkKind::device && audioDeviceAbsent()) return SinkKind::none;
    return out.kind;
}

void audioSetTone(int hz) {
    setRendererTone(out.renderer, hz);
    if (hz == 0 && out.kind == SinkKind::device) setAudioDeviceSideTone(0);
}

void audioSetSideTone(int hz) {
    if (out.kind == SinkKind::device) {
        setAudioDeviceSideTone(hz);
    } else {
        audioSetTone(hz);
    }
}

void audioDelay(int ms) {
    catchUpWithClock();
    render(static_cast<std::int64_t>(ms) * samplesPerMs);
}

void audioDelayExact(double ms) {
    const double wanted = ms * samplesPerMs + out.sampleCarry;
    const std::int64_t samples = std::llround(wanted);
    out.sampleCarry = wanted - static_cast<double>(samples);
    catchUpWithClock();
    render(samples);
}

std::int64_t audioPositionNs() {
    switch (out.kind) {
        case SinkKind::wavPaced:
        case SinkKind::none:
            return timeOfSample(out.timeline);
        case SinkKind::device:
            if (!out.deviceTook) return timeOfSample(out.timeline);  // opening: the clock paces
            // The device's own report; what still waits in the ring (at most its lead) is not
            // counted.
            return monotonicClockNs() +
                   static_cast<std::int64_t>(audioDeviceOutputLatencyMs() * 1'000'000);
        case SinkKind::wavFast:
            break;
    }
    return monotonicClockNs();
}

void audioStartBand(const BandConditions& band) {
    startBandRenderer(out.band, band);
}

void audioStopBand() {
    stopBandRenderer(out.band);
}

void audioIdle() {
    catchUpWithClock();
    if (out.kind == SinkKind::device) quietAudioDevice();
}

void audioFollowClock() {
    if (!clockPaced()) {
        catchUpWithClock();
        return;
    }
    const std::int64_t leadSample =
        (monotonicClockNs() + leadNs - out.startNs) * sampleRate / nsPerSecond;
    if (leadSample > out.timeline) render(leadSample - out.timeline);
}

void closeAudio() {
    if (out.kind == SinkKind::device) setAudioDeviceSideTone(0);
    out.band.active = false;
    if (out.renderer.edge > 0) {
        setRendererTone(out.renderer, 0);
        render(edgeSamples);
    }
    if (out.kind == SinkKind::device) closeAudioDevice();
    closeWav(out.wav);
    out.kind = SinkKind::none;
}
