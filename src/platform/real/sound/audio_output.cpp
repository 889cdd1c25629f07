#include "platform/real/sound/audio_output.h"

#include <time.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/real/process/exit_guard.h"
#include "platform/real/process/monotonic_clock.h"
#include "platform/real/sound/audio_device.h"
#include "platform/real/sound/tone_renderer.h"
#include "platform/real/sound/wav_file.h"

namespace {

constexpr int chunkSamples = 10 * samplesPerMs;  // rendered and written in 10 ms pieces
// How far the program may run ahead of the clock. The decoder's side tone sounds this much
// after the key moves (plus half an edge), so it stays well inside 15 ms; screen work between
// two characters takes far less, so the paced sinks never fall behind.
constexpr std::int64_t leadNs = 10'000'000;
constexpr std::int64_t nsPerSecond = 1'000'000'000;

struct AudioOutput {
    SinkKind kind = SinkKind::none;
    ToneRenderer renderer;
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

void sleepUntil(std::int64_t ns) {
    const timespec t{static_cast<time_t>(ns / nsPerSecond), static_cast<long>(ns % nsPerSecond)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR)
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
    std::snprintf(line, sizeof line, "zam-morse: the recording to %s stopped after %.1f s: %s.",
                  out.wavPath.c_str(), static_cast<double>(out.wav.samples) / sampleRate,
                  std::strerror(error));
    recordingProblem = line;
    std::fprintf(stderr, "%s\n", line);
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
    interruptTone(out.renderer);
    if (out.kind == SinkKind::wavPaced) {
        static const std::array<std::int16_t, chunkSamples> silence{};
        while (out.timeline < wallSample) {
            const auto n = std::min<std::int64_t>(chunkSamples, wallSample - out.timeline);
            record(std::span(silence).first(static_cast<std::size_t>(n)));
            out.timeline += n;
        }
    }
    out.timeline = wallSample;
}

void render(std::int64_t samples) {
    std::array<std::int16_t, chunkSamples> buffer;
    while (samples > 0 && !exitSignalPending()) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(samples, chunkSamples));
        renderTone(out.renderer, std::span(buffer).first(n));
        writeToSink(std::span(buffer).first(n));
        samples -= static_cast<std::int64_t>(n);
    }
}

}  // namespace

SinkChoice parseAudioSetting(const std::string& setting) {
    static constexpr struct {
        const char* prefix;
        SinkKind kind;
    } filePrefixes[] = {{"wav:", SinkKind::wavPaced}, {"wav-fast:", SinkKind::wavFast}};
    for (const auto& p : filePrefixes) {
        const std::string prefix = p.prefix;
        if (setting.starts_with(prefix) && setting.size() > prefix.size())
            return {p.kind, setting.substr(prefix.size())};
    }
    if (setting == "none") return {SinkKind::none, {}};
    if (setting == "portaudio") return {SinkKind::device, {}, DeviceRoute::portAudio};
    return {SinkKind::device, {}};
}

std::string openAudio(const std::string& setting) {
    const SinkChoice choice = parseAudioSetting(setting);
    out = AudioOutput{};
    recordingProblem.clear();
    out.kind = choice.kind;
    out.wavPath = choice.path;
    out.startNs = monotonicClockNs();
    if (out.kind == SinkKind::device) startOpeningAudioDevice(choice.route);
    if (out.kind != SinkKind::wavPaced && out.kind != SinkKind::wavFast) return {};
    bool notRegular = false;
    if (openWav(out.wav, choice.path, &notRegular)) return {};
    out.kind = SinkKind::none;
    const std::string reason = notRegular ? "it is not a regular file" : std::strerror(errno);
    return "zam-morse: cannot record to " + choice.path + ": " + reason + ".";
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

void audioIdle() {
    catchUpWithClock();
    if (out.kind == SinkKind::device) quietAudioDevice();
}

void closeAudio() {
    if (out.kind == SinkKind::device) setAudioDeviceSideTone(0);
    if (out.renderer.edge > 0) {
        setRendererTone(out.renderer, 0);
        render(edgeSamples);
    }
    if (out.kind == SinkKind::device) closeAudioDevice();
    closeWav(out.wav);
    out.kind = SinkKind::none;
}
