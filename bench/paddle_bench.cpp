// The iambic keyer in the decoder's sample loop, on the real machine's clocks: the paddles
// wired to COM1 of the PC port model (the dot on DSR, the dash on CTS, fed by DTR and RTS) and
// read through the program's own serial driver, held by a script that follows the wall clock;
// the keyer on the monotonic clock; the side tone into the paced WAV sink.
// - paddle -> element: from a tap of the dot paddle to the moment the side tone is switched on;
// - element timing as switched: each tone and gap between two side-tone switches on the
//   monotonic clock, against 1 and 3 units (what a sound device follows, one device buffer
//   later: see the sidetone benchmark);
// - element timing as recorded: the same in the paced WAV file, between half-amplitude points.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/exercise_settings.h"
#include "base/settings.h"
#include "bench.h"
#include "keyer/decoder.h"
#include "keyer/iambic_keyer.h"
#include "platform/models/pc_serial_registers.h"
#include "support/emulated_uart.h"

namespace {

constexpr std::int64_t nsPerMs = 1'000'000;
constexpr std::int64_t nsPerUs = 1000;
constexpr int tapsEvery = 6;  // units between two dot taps
constexpr std::int64_t tapNs = 10 * nsPerMs;
constexpr std::int64_t tappingNs = 3000 * nsPerMs;

class PaddleMachine : public BenchMachine {
  public:
    std::int64_t monotonicUs() override { return monotonicNs() / nsPerUs; }
    void setSideTone(int hz) override {
        switches.push_back({monotonicNs(), hz == settings.toneHz});
        BenchMachine::setSideTone(hz);
    }
    struct Switch {
        std::int64_t ns;
        bool on;
    };
    std::vector<Switch> switches;
};

// First dot taps at every phase of the 1 ms sample loop, then a squeeze held to the end.
struct PaddleScript {
    std::int64_t startNs = 0;
    std::int64_t unitNs = 0;
    std::vector<std::int64_t> taps;  // ns after start
    std::int64_t squeezeNs = 0;      // in the next tap's place, after the same pause

    Paddles at(std::int64_t wallNs) const {
        const std::int64_t t = wallNs - startNs;
        if (t >= squeezeNs) return {true, true};
        for (std::int64_t tap : taps)
            if (t >= tap && t < tap + tapNs) return {true, false};
        return {};
    }
};

struct Deviation {
    double worst = 0, sum = 0;
    int n = 0;
    void add(double d) {
        worst = std::max(worst, std::abs(d));
        sum += std::abs(d);
        ++n;
    }
    std::string text() const {
        return n == 0 ? "none" : fixed(sum / n, 3) + " mean, " + fixed(worst, 3) + " worst";
    }
};

struct PaddleRun {
    std::vector<double> tapToToneMs;
    Deviation switchedTone, switchedGap, recordedTone, recordedGap;
    int elements = 0;
};

// Tones and the gaps between them against 1 and 3 units; gaps longer than 2 units are pauses
// between taps, not the keyer's own.
void compare(const std::vector<std::pair<double, double>>& tones, double unitMs, Deviation& tone,
             Deviation& gap) {
    for (std::size_t i = 0; i < tones.size(); ++i) {
        const double length = tones[i].second - tones[i].first;
        tone.add(length - (length > 2 * unitMs ? 3 * unitMs : unitMs));
        if (i == 0) continue;
        const double g = tones[i].first - tones[i - 1].second;
        if (g < 2 * unitMs) gap.add(g - unitMs);
    }
}

PaddleRun runPaddles(const std::string& wavPath, int speedCpm, std::int64_t lengthMs) {
    PaddleRun r;
    PaddleMachine m;
    resetKeyerProgram(m);
    exerciseSettings.keyType = keyTypeIambicB;
    settings.speedCpm = static_cast<std::int16_t>(speedCpm);
    settings.dotUnit = dotUnitFor(speedCpm);
    EmulatedPortBus bus{m};
    PaddleScript script;
    script.unitNs = settings.dotUnit * nsPerMs;
    for (int i = 0; (i + 1) * tapsEvery * script.unitNs < tappingNs; ++i)
        script.taps.push_back((i + 1) * tapsEvery * script.unitNs + (i * 137 % 1000) * nsPerUs);
    script.squeezeNs = std::int64_t(script.taps.size() + 1) * tapsEvery * script.unitNs;
    const std::uint16_t msr = comBase[1] + uartMsr;
    m.portReader = [&](std::uint16_t port) {
        if (port == msr) {
            const Paddles p = script.at(monotonicNs());
            std::uint8_t lines = 0;
            if (p.dot && uartDtrOut(bus.com[1])) lines |= uartMsrDsr;
            if (p.dash && uartRtsOut(bus.com[1])) lines |= uartMsrCts;
            bus.modemInputs[1] = lines;
        }
        return bus.read(port);
    };
    m.typeKeys("x", lengthMs);
    if (!openSink("wav:" + wavPath)) return r;
    script.startNs = monotonicNs();
    m.toSink = true;
    runKeyerDecoding();
    closeSink();
    setMachine(nullptr);

    std::vector<std::pair<double, double>> switched;
    for (std::size_t i = 0; i + 1 < m.switches.size(); ++i)
        if (m.switches[i].on && !m.switches[i + 1].on)
            switched.push_back({double(m.switches[i].ns - script.startNs) / nsPerMs,
                                double(m.switches[i + 1].ns - script.startNs) / nsPerMs});
    const double unitMs = double(settings.dotUnit);
    compare(switched, unitMs, r.switchedTone, r.switchedGap);
    r.elements = static_cast<int>(switched.size());
    for (std::int64_t tap : script.taps) {
        const double tapMs = double(tap) / nsPerMs;
        for (const auto& [on, off] : switched)
            if (on >= tapMs) {
                r.tapToToneMs.push_back(on - tapMs);
                break;
            }
    }
    WavAudio audio;
    readWav(wavPath, audio);
    std::vector<std::pair<double, double>> recorded;
    for (const Mark& mk : findMarks(audio))
        recorded.push_back({mk.start / benchSamplesPerMs, mk.end / benchSamplesPerMs});
    unlink(wavPath.c_str());
    // The run's end may cut the last element short; the switches saw only the whole ones.
    if (recorded.size() > switched.size()) recorded.resize(switched.size());
    compare(recorded, unitMs, r.recordedTone, r.recordedGap);
    return r;
}

}  // namespace

void benchPaddles(const BenchOptions& options) {
    printSection(
        "Paddles: the iambic keyer through the serial port model, the side tone to a paced WAV");
    const std::int64_t lengthMs = options.shortRun ? 4000 : 15000;
    for (int speedCpm : {75, 125, 200}) {
        const PaddleRun r = runPaddles(options.workDir + "/paddles.wav", speedCpm, lengthMs);
        const int wpm = speedCpm / 5;
        printFigure(std::to_string(wpm) + " WPM: elements made",
                    std::to_string(r.elements) + " (dot taps, then a squeeze)",
                    "unit " + std::to_string(dotUnitFor(speedCpm)) + " ms");
        double worstTap = 0, sumTap = 0;
        for (double t : r.tapToToneMs) {
            worstTap = std::max(worstTap, t);
            sumTap += t;
        }
        printFigure("  dot paddle -> side tone switched on, ms",
                    r.tapToToneMs.empty() ? "none"
                                          : fixed(sumTap / double(r.tapToToneMs.size()), 3) +
                                                " mean, " + fixed(worstTap, 3) + " worst",
                    std::to_string(r.tapToToneMs.size()) + " taps");
        printFigure("  tones as switched, |error| ms", r.switchedTone.text(),
                    "(against 1 and 3 units)");
        printFigure("  gaps as switched, |error| ms", r.switchedGap.text(), "(against 1 unit)");
        printFigure("  tones as recorded, |error| ms", r.recordedTone.text());
        printFigure("  gaps as recorded, |error| ms", r.recordedGap.text());
    }
    printNote(
        "as switched: the monotonic clock at each side-tone switch; as recorded: the paced WAV "
        "sink's timeline, which the sample loop fills up to its lead ahead of the clock");
}
