// Band conditions measured in the sound: the text sender's Morse with noise, fading, static
// crashes and a second station written by the real machine's WAV sink, then measured from the
// WAV. The random plan of a run (fading cycles, the second station's offset and level) follows
// from the run's seed; the bench draws it again with the renderer's own functions and compares
// what the recording holds with it.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>

#include "band/band_conditions.h"
#include "base/exercise_settings.h"
#include "base/program_state.h"
#include "base/settings.h"
#include "bench.h"
#include "morse/keying.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "sending/text_sender.h"

#if ZAM_BENCH_REAL_SINK
#include "platform/real/sound/band_conditions.h"
#endif

namespace {

constexpr int toneHz = 800;
constexpr std::uint32_t benchSeed = 2027;
std::uint32_t runSeed = benchSeed;  // the seed of the next rendering
constexpr int fftSize = 4096;
constexpr double bandHalfHz = 250;  // the SNR's 500 Hz band around the tone

struct Band {
    int noise = noiseOff;
    int fading = fadingOff;
    int crashes = 0;
    int qrm = 0;
};

// Renders what body() keys with the band set, into a fast WAV file, and reads it back. The
// band's seed of the run is returned beside the audio.
struct Rendered {
    WavAudio audio;
    std::uint32_t seed = 0;
};

template <typename Body>
Rendered renderWith(const BenchOptions& options, const Band& band, int cpm, Body body,
                    const std::string& sink = "wav-fast:") {
    BenchMachine m;
    resetProgram(m);
    fixRandomSeed(runSeed);
    settings.speedCpm = static_cast<std::int16_t>(cpm);
    settings.toneHz = toneHz;
    settings.speedStep = 0;
    settings.badKeying = false;
    recomputeDotUnit();
    exerciseSettings.bandNoise = band.noise;
    exerciseSettings.bandFading = band.fading;
    exerciseSettings.bandStatic = band.crashes;
    exerciseSettings.bandQrm = band.qrm;
    const std::string path = options.workDir + "/band.wav";
    openSink(sink + path);
    m.toSink = true;
    noSound();
    delayMs(50);
    body();
    delayMs(50);
    closeSink();
    Rendered r;
    if (!m.bandEvents.empty()) r.seed = m.bandEvents.front().band.seed;
    setMachine(nullptr);
    readWav(path, r.audio);
    unlink(path.c_str());
    return r;
}

// A line keyed by the text sender as a contact reply keys it: the band from its first
// element to its last, no end sign, no prompt.
auto keyLine(const std::string& text) {
    return [text] {
        textBuffer[1] = text;
        sendColumn = 1;
        sendRow = 1;
        sentChars = 0;
        qsoSending = true;
        sendText();
    };
}

// A tone held for a while inside the band, or the band over silence.
auto holdTone(int hz, int ms) {
    return [hz, ms] {
        beginBand();
        sound(hz);
        delayMs(ms);
        sound(silentToneHz);
        delayMs(100);
        endBand();
    };
}

// --- measuring -------------------------------------------------------------------------------

void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * std::numbers::pi / double(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> u = 1;
            for (std::size_t k = 0; k < len / 2; ++k, u *= w) {
                const std::complex<double> x = a[i + k], y = a[i + k + len / 2] * u;
                a[i + k] = x + y;
                a[i + k + len / 2] = x - y;
            }
        }
    }
}

struct Span {
    std::size_t from, to;  // samples [from, to)
};

// Power between two frequencies, from Hann-windowed pieces of the spans (Welch's method).
double bandPower(const WavAudio& a, const std::vector<Span>& spans, double fromHz, double toHz) {
    std::vector<double> window(fftSize);
    double windowPower = 0;
    for (int i = 0; i < fftSize; ++i) {
        window[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / fftSize);
        windowPower += window[i] * window[i];
    }
    double sum = 0;
    int pieces = 0;
    for (const Span& s : spans) {
        for (std::size_t at = s.from; at + fftSize <= s.to; at += fftSize / 2) {
            std::vector<std::complex<double>> x(fftSize);
            for (int i = 0; i < fftSize; ++i) x[i] = a.samples[at + i] * window[i];
            fft(x);
            const double binHz = double(a.sampleRate) / fftSize;
            for (int k = 1; k < fftSize / 2; ++k) {
                const double hz = k * binHz;
                if (hz >= fromHz && hz < toHz) sum += 2 * std::norm(x[k]) / (fftSize * windowPower);
            }
            ++pieces;
        }
    }
    return pieces > 0 ? sum / pieces : 0;
}

// The amplitude of a tone of known frequency over the spans (a lock-in: noise averages out).
double lockInAmplitude(const WavAudio& a, const std::vector<Span>& spans, double hz) {
    double total = 0;
    std::size_t samples = 0;
    for (const Span& s : spans) {
        std::complex<double> sum = 0;
        for (std::size_t i = s.from; i < s.to; ++i)
            sum += double(a.samples[i]) *
                   std::polar(1.0, -2 * std::numbers::pi * hz * double(i) / a.sampleRate);
        total += 2 * std::abs(sum);
        samples += s.to - s.from;
    }
    return samples > 0 ? total / double(samples) : 0;
}

// Where the clean recording's tone is fully up, and where it is silent, away from the edges.
void toneAndGapSpans(const std::vector<Mark>& marks, std::vector<Span>& tones,
                     std::vector<Span>& gaps) {
    const double margin = 10 * benchSamplesPerMs;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        tones.push_back({std::size_t(marks[i].start + margin), std::size_t(marks[i].end - margin)});
        if (i + 1 < marks.size())
            gaps.push_back(
                {std::size_t(marks[i].end + margin), std::size_t(marks[i + 1].start - margin)});
    }
}

double db(double ratio) {
    return 10 * std::log10(ratio);
}

// --- the figures -------------------------------------------------------------------------------

// Long dashes and long word gaps at 10 cpm give long pieces of tone and of noise alone.
const std::string dashes = "T T T T T T T T T T";

void measureSnr(const BenchOptions& options) {
    const int cpm = 10;
    const Rendered clean = renderWith(options, {}, cpm, keyLine(dashes));
    std::vector<Span> tones, gaps;
    toneAndGapSpans(findMarks(clean.audio), tones, gaps);
    printFigure("setting", "measured in the 500 Hz band", "(target: within 1 dB at +10, +3, 0)");
    for (int snr : {20, 10, 6, 3, 0, -3, -6}) {
        Band band;
        band.noise = snr;
        const Rendered noisy = renderWith(options, band, cpm, keyLine(dashes));
        const double amplitude = lockInAmplitude(noisy.audio, tones, toneHz);
        const double noise = bandPower(noisy.audio, gaps, toneHz - bandHalfHz, toneHz + bandHalfHz);
        const double measured = db(amplitude * amplitude / 2 / noise);
        const double all = bandPower(noisy.audio, gaps, 0, benchSampleRate / 2.0);
        const double inside = bandPower(noisy.audio, gaps, 300, 2700);
        printFigure("SNR " + std::to_string(snr) + " dB",
                    fixed(measured, 2) + " dB  (error " + fixed(measured - snr, 2) + ")",
                    "noise power inside 300-2700 Hz: " + fixed(100 * inside / all, 1) + " %");
    }
}

// The envelope of a held tone in 10 ms steps, in dB of its unfaded amplitude.
std::vector<double> envelopeDb(const WavAudio& a, double fullAmplitude) {
    std::vector<double> out;
    const std::size_t step = 10 * benchSamplesPerMs;
    for (std::size_t at = 0; at + step <= a.samples.size(); at += step) {
        const double amplitude = lockInAmplitude(a, {{at, at + step}}, toneHz);
        out.push_back(20 * std::log10(std::max(amplitude, 1.0) / fullAmplitude));
    }
    return out;
}

void measureFading(const BenchOptions& options) {
#if ZAM_BENCH_REAL_SINK
    printFigure("fading", "cycles: depth error (largest), periods", "(target: 2 dB; in limits)");
    printNote(
        "depth: the deepest 10 ms of each drawn cycle; period: twice the time below half depth");
    const struct {
        int setting;
        Fading fading;
        const double (&limits)[2];
        int holdMs;
        const char* name;
    } kinds[] = {{fadingSlow, Fading::slow, slowFadeSeconds, 120000, "slow"},
                 {fadingFast, Fading::fast, fastFadeSeconds, 40000, "fast"}};
    for (const auto& kind : kinds) {
        Band band;
        band.fading = kind.setting;
        const int holdMs = options.shortRun ? kind.holdMs / 4 : kind.holdMs;
        const Rendered r = renderWith(options, band, 60, holdTone(toneHz, holdMs));
        // The tone's unfaded level: fading alone needs no room, so it is the renderer's full one.
        const std::vector<double> env = envelopeDb(r.audio, toneAmplitude);
        BandRandom plan = bandRandom(r.seed, BandPart::fading);
        const std::size_t startStep = 5 + 1;  // 50 ms of lead-in, then the band
        std::size_t at = startStep;
        double worstDepth = 0, worstPeriod = 0, shortest = 1e9, longest = 0;
        int cycles = 0;
        for (;;) {
            const FadeCycle c = drawFadeCycle(plan, kind.fading);
            const auto steps = static_cast<std::size_t>(c.seconds * 100);
            if (at + steps > startStep + std::size_t(holdMs / 10)) break;
            // The measured cycle: its deepest point, and its period from the two points where it
            // passes half its depth (a quarter and three quarters of the way through).
            const auto deepest = std::min_element(env.begin() + at, env.begin() + at + steps);
            const double depth = -*deepest;
            worstDepth = std::max(worstDepth, std::abs(depth - c.depthDb));
            const auto half = [&](std::size_t i) { return env[i] < -depth / 2; };
            std::size_t up = std::size_t(deepest - env.begin()), down = up;
            while (up + 1 < env.size() && half(up + 1)) ++up;
            while (down > 0 && half(down - 1)) --down;
            const double measuredSeconds = 2 * (double(up) - double(down) + 1) / 100;
            shortest = std::min(shortest, measuredSeconds);
            longest = std::max(longest, measuredSeconds);
            worstPeriod = std::max(worstPeriod, std::abs(measuredSeconds - c.seconds));
            at += steps;
            ++cycles;
        }
        printFigure(std::string(kind.name) + " (" + fixed(kind.limits[0], 0) + "-" +
                        fixed(kind.limits[1], 0) + " s)",
                    std::to_string(cycles) + " cycles: " + fixed(worstDepth, 2) + " dB, " +
                        fixed(shortest, 2) + "-" + fixed(longest, 2) + " s",
                    "period off the drawn one by " + fixed(worstPeriod, 2) + " s at most");
    }
#else
    (void)options;
#endif
}

// One run of the second station: alone over silence (its marks and frequency), then beside the
// held wanted tone (their levels), against what the run's seed drew.
void measureOneSecondStation(const BenchOptions& options, int holdMs) {
#if ZAM_BENCH_REAL_SINK
    Band band;
    band.qrm = 1;
    const Rendered alone = renderWith(options, band, 100, holdTone(silentToneHz, holdMs));
    const Rendered beside = renderWith(options, band, 100, holdTone(toneHz, holdMs));
    BandRandom plan = bandRandom(alone.seed, BandPart::secondStation);
    const SecondStationSignal s = drawSecondStation(plan);
    const std::vector<Mark> marks = findMarks(alone.audio);
    const std::size_t leadIn = 50 * benchSamplesPerMs + edgeSamples;
    std::vector<Span> stationTones, all{{leadIn, leadIn + std::size_t(holdMs - 10) * 48}};
    double frequency = 0;
    for (const Mark& m : marks) {
        if (m.length() < 30 * benchSamplesPerMs) continue;
        stationTones.push_back({std::size_t(m.start + 480), std::size_t(m.end - 480)});
        frequency += m.frequencyHz;
    }
    if (stationTones.empty()) {
        printFigure("seed " + std::to_string(runSeed), "no marks found");
        return;
    }
    frequency /= double(stationTones.size());
    const double wanted = lockInAmplitude(beside.audio, all, toneHz);
    const double station = lockInAmplitude(beside.audio, stationTones, frequency);
    printFigure("seed " + std::to_string(runSeed) + ": offset, level",
                fixed(frequency - toneHz, 1) + " Hz, " +
                    fixed(20 * std::log10(station / wanted), 2) + " dB",
                "drawn: " + std::to_string(s.offsetHz) + " Hz, " + fixed(s.levelDb, 2) + " dB; " +
                    std::to_string(marks.size()) + " marks");
#else
    (void)options;
    (void)holdMs;
#endif
}

void measureSecondStation(const BenchOptions& options) {
    printFigure("run", "measured offset, level", "(limits: 150-600 Hz either side, -10 to +3 dB)");
    const int runs = options.shortRun ? 1 : 5;
    for (int i = 0; i < runs; ++i) {
        runSeed = benchSeed + static_cast<std::uint32_t>(i);
        measureOneSecondStation(options, options.shortRun ? 15000 : 40000);
    }
    runSeed = benchSeed;
}

// The signal's own edges where no noise covers them. Fading scales each millisecond of the tone
// by one gain; that gain is measured against the clean recording and divided out, and what is
// left is measured as the keying bench measures the clean one.
WavAudio withoutFading(const WavAudio& faded, const WavAudio& clean) {
    WavAudio out = faded;
    const std::size_t block = benchSamplesPerMs;
    double gain = 1;
    for (std::size_t at = 0; at + block <= faded.samples.size(); at += block) {
        double both = 0, cleanPower = 0;
        for (std::size_t i = at; i < at + block; ++i) {
            both += double(faded.samples[i]) * clean.samples[i];
            cleanPower += double(clean.samples[i]) * clean.samples[i];
        }
        if (cleanPower > 1e6) gain = both / cleanPower;
        for (std::size_t i = at; i < at + block; ++i)
            out.samples[i] = static_cast<std::int16_t>(
                std::clamp(std::lround(faded.samples[i] / gain), -32768L, 32767L));
    }
    return out;
}

void measureEdges(const BenchOptions& options) {
    const std::string text = "CQ de DL2ZAM = 599, 73?  Qrx 0/9 Tnx";
    BenchMachine nominalMachine;
    resetProgram(nominalMachine);
    settings.speedCpm = 100;
    settings.letterSpace = 3;
    settings.dashWeight = 100;
    recomputeDotUnit();
    const std::vector<NominalElement> nominal = nominalKeying(text);
    setMachine(nullptr);
    const Rendered clean = renderWith(options, {}, 100, keyLine(text));
    for (const auto& [setting, name] : {std::pair{fadingSlow, "slow"}, {fadingFast, "fast"}}) {
        Band band;
        band.fading = setting;
        const Rendered r = renderWith(options, band, 100, keyLine(text));
        const WavAudio level = withoutFading(r.audio, clean.audio);
        const KeyingAccuracy a =
            compareKeying(findMarks(level), nominal, level.sampleRate / 1000.0);
        printFigure(std::string("edges under ") + name + " fading, 100 cpm",
                    a.matched ? "tone " + fixed(a.worstTone, 2) + "  gap " + fixed(a.worstGap, 2) +
                                    " samples"
                              : std::to_string(a.marks) + " marks for " +
                                    std::to_string(a.nominalTones) + " tones",
                    "(its gain divided out; the keying bench's measure)");
    }
}

// CPU of a real-time run (the paced WAV sink) of the same text, clean and with everything on.
void measureCpu(const BenchOptions& options) {
    const std::string text = options.shortRun ? "CQ CQ de DL2ZAM" : "CQ CQ de DL2ZAM DL2ZAM pse k";
    double seconds[2] = {0, 0};
    double cpuMs[2] = {0, 0};
    const Band bands[2] = {{}, {0, fadingFast, 1, 1}};
    for (int i = 0; i < 2; ++i) {
        const std::int64_t cpu0 = processCpuNs(), wall0 = monotonicNs();
        renderWith(options, bands[i], 100, keyLine(text), "wav:");
        cpuMs[i] = double(processCpuNs() - cpu0) / 1e6;
        seconds[i] = double(monotonicNs() - wall0) / 1e9;
    }
    printFigure("CPU of a real-time run, clean",
                fixed(cpuMs[0], 1) + " ms in " + fixed(seconds[0], 1) + " s");
    printFigure("CPU, noise 0 dB and all else on",
                fixed(cpuMs[1], 1) + " ms in " + fixed(seconds[1], 1) + " s",
                "ratio " + fixed(cpuMs[1] / cpuMs[0], 2) + " (target: at most 2)");
}

// --- an independent decoder -------------------------------------------------------------------

bool multimonAvailable() {
    return std::system(
               "command -v multimon-ng >/dev/null 2>&1 && command -v sox >/dev/null 2>&1") == 0;
}

void writeWav(const std::string& path, const WavAudio& a) {
    std::ofstream out(path, std::ios::binary);
    auto word = [&out](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const auto dataBytes = static_cast<std::uint32_t>(a.samples.size() * 2);
    out << "RIFF";
    word(36 + dataBytes, 4);
    out << "WAVEfmt ";
    word(16, 4), word(1, 2), word(1, 2), word(std::uint32_t(a.sampleRate), 4);
    word(std::uint32_t(a.sampleRate) * 2, 4), word(2, 2), word(16, 2);
    out << "data";
    word(dataBytes, 4);
    out.write(reinterpret_cast<const char*>(a.samples.data()), std::streamsize(dataBytes));
}

// multimon-ng reads 22050 Hz raw samples; a receiver's 500 Hz CW filter can go first.
std::string decodeWithMultimon(const BenchOptions& options, const WavAudio& a, bool cwFilter) {
    const std::string wav = options.workDir + "/multimon.wav";
    const std::string text = options.workDir + "/multimon.txt";
    writeWav(wav, a);
    const std::string filter =
        cwFilter ? " sinc " + std::to_string(toneHz - 250) + "-" + std::to_string(toneHz + 250)
                 : "";
    const std::string command =
        "sox '" + wav + "' -t raw -r 22050 -e signed -b 16 -c 1 -" + filter + " 2>/dev/null" +
        " | multimon-ng -q -c -a MORSE_CW -t raw - > '" + text + "' 2>/dev/null";
    std::string decoded;
    if (std::system(command.c_str()) == 0) {
        std::ifstream in(text);
        std::stringstream all;
        all << in.rdbuf();
        for (char c : all.str()) {
            if (c == '\n' || c == '\r') c = ' ';
            if (c == ' ' && (decoded.empty() || decoded.back() == ' ')) continue;
            decoded.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        }
    }
    unlink(wav.c_str());
    unlink(text.c_str());
    while (!decoded.empty() && decoded.back() == ' ') decoded.pop_back();
    return decoded;
}

std::size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = up;
        }
    }
    return row[b.size()];
}

void measureDecoder(const BenchOptions& options) {
    if (!multimonAvailable()) {
        printFigure("multimon-ng or sox", "not installed", "(scripts/install-deps.sh --tests)");
        return;
    }
    const std::string text = options.shortRun ? "CQ CQ DE DL2ZAM K"
                                              : "CQ CQ DE DL2ZAM DL2ZAM PSE K THE QUICK BROWN FOX "
                                                "JUMPS OVER THE LAZY DOG 5NN 73";
    printFigure("noise (MORSE_CW, 20 wpm)", "character errors: as recorded / 500 Hz filter",
                "what it read as recorded");
    std::vector<int> settingsDb = {noiseOff, 20, 10, 6, 3, 0, -3, -6};
    for (int snr : settingsDb) {
        Band band;
        band.noise = snr;
        const Rendered r = renderWith(options, band, 100, keyLine(text));
        const std::string decoded = decodeWithMultimon(options, r.audio, false);
        const std::string filtered = decodeWithMultimon(options, r.audio, true);
        auto cer = [&text](const std::string& read) {
            return fixed(100.0 * double(editDistance(read, text)) / double(text.size()), 1) + " %";
        };
        printFigure(snr == noiseOff ? "clean" : "SNR " + std::to_string(snr) + " dB",
                    cer(decoded) + " / " + cer(filtered), "\"" + decoded.substr(0, 36) + "\"");
    }
}

}  // namespace

void benchBand(const BenchOptions& options) {
    printSection("Band conditions: SNR in the 500 Hz band around the tone (sendText -> WAV)");
    if (!ZAM_BENCH_REAL_SINK) {
        printFigure("real machine's WAV sink", "not built yet", "(nothing measured)");
        return;
    }
    measureSnr(options);
    printSection("Band conditions: fading of a held tone, against the run's drawn cycles");
    measureFading(options);
    printSection("Band conditions: the second station beside a held tone");
    measureSecondStation(options);
    printSection("Band conditions: the signal's own edges and the CPU of a real-time run");
    measureEdges(options);
    measureCpu(options);
    printSection("Band conditions: an independent decoder (multimon-ng) as the noise rises");
    measureDecoder(options);
}
