/*
 * Mixes a simulated radio band into 16-bit samples in place: noise and crashes through a receiver
 * filter, a second keyed station, and fading of the wanted signal. startBandRenderer seeds the
 * generators, makes the first draws and sets the levels; mixBand then works in pieces, and the
 * BandRenderer carries filter, fading, crash and keying state from one call to the next.
 * stopBandRenderer only asks for the end, so mixBand has to go on being called until the fade-out
 * clears the active flag.
 */
#include "platform/real/sound/band_conditions.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace {

constexpr double headroom = 30000;       // below full scale: noise peaks and the second station fit
constexpr double noisePeakFactor = 4.5;  // noise peaks over its RMS that are kept unclipped
constexpr double sqrtThree = 1.7320508075688772;

// Static crashes: a decaying burst of noise through the receiver at random intervals.
constexpr double meanCrashGapSeconds = 1.5;
constexpr double shortestCrashGapSeconds = 0.08;
constexpr double crashDecayMs[2] = {1.5, 12};
// Times the wanted tone's amplitude, before the receiver filter.
constexpr double crashPeakOverSignal[2] = {2, 8};
constexpr double crashEndLevel = 0.001;

constexpr int fadeStepSamples = samplesPerMs;  // the fading's gain is exact every millisecond

// Advances x as well as returning a mixed value; it spreads seeds that differ in a few bits over
// the whole state.
std::uint64_t splitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t nextBits(BandRandom& r) {
    // xorshift64*: fast enough to draw four numbers a sample
    r.state ^= r.state >> 12;
    r.state ^= r.state << 25;
    r.state ^= r.state >> 27;
    // The multiplied value is only the output; the state keeps the unmultiplied bits.
    return r.state * 0x2545F4914F6CDD1Dull;
}

double between(BandRandom& r, const double (&range)[2]) {
    return range[0] + (range[1] - range[0]) * uniform(r);
}

// Close to a normal deviate of variance 1: the sum of four uniform numbers, scaled.
double whiteNoise(BandRandom& r) {
    // Each number has mean 1/2 and variance 1/12, so the sum has mean 2 and variance 1/3; the
    // square root of three brings that to 1. The result stays within about 3.46 either way.
    return (uniform(r) + uniform(r) + uniform(r) + uniform(r) - 2.0) * sqrtThree;
}

Biquad butterworthSection(double hz, double q, bool highPass) {
    const double w = 2 * std::numbers::pi * hz / sampleRate;
    const double cosW = std::cos(w);
    const double alpha = std::sin(w) / (2 * q);
    const double a0 = 1 + alpha;
    Biquad b;
    // A high pass gets b1 = -2 * b0, which cancels a constant input; a low pass gets coefficients
    // that pass it with gain 1.
    const double edge = highPass ? (1 + cosW) / 2 : (1 - cosW) / 2;
    b.b0 = edge / a0;
    b.b1 = (highPass ? -2 * edge : 2 * edge) / a0;
    b.b2 = edge / a0;
    b.a1 = -2 * cosW / a0;
    b.a2 = (1 - alpha) / a0;
    return b;
}

double filterSample(ReceiverFilter& filter, double x) {
    for (Biquad& s : filter) {
        const double y = s.b0 * x + s.z1;
        // z1 takes the old z2, so it must be updated before z2 is.
        s.z1 = s.b1 * x - s.a1 * y + s.z2;
        s.z2 = s.b2 * x - s.a2 * y;
        x = y;
    }
    return x;
}

double powerGain(const ReceiverFilter& filter, double hz) {
    // This is the delay of one sample at hz, the inverse of the usual z. Only the coefficients are
    // read, so a filter in use can be measured without disturbing its state.
    const std::complex<double> z = std::polar(1.0, -2 * std::numbers::pi * hz / sampleRate);
    double gain = 1;
    for (const Biquad& s : filter) {
        const std::complex<double> h =
            (s.b0 + s.b1 * z + s.b2 * z * z) / (1.0 + s.a1 * z + s.a2 * z * z);
        gain *= std::norm(h);
    }
    return gain;
}

double dbToGain(double db) {
    return std::pow(10.0, db / 20);
}

// The levels follow the wanted tone: the noise is measured in the band around it.
void setLevels(BandRenderer& r, int toneHz) {
    r.levelsForHz = toneHz;
    static const double passedInAll = passedPower(receiverFilter(), 0, sampleRate / 2.0);
    // For a 600 Hz tone this is the share passed from 350 to 850 Hz.
    const double inBand = passedPower(r.filter, toneHz - snrBandHz / 2, toneHz + snrBandHz / 2);
    const double noiseOverSignalPower = r.band.noise ? std::pow(10.0, -r.band.snrDb / 10.0) : 0;
    // The signal's power is half its squared amplitude.
    const double noiseRmsOverAmplitude =
        inBand > 0 ? std::sqrt(0.5 * noiseOverSignalPower * passedInAll / inBand) : 0;
    const double stationOverSignal =
        r.band.secondStation.empty() ? 0 : dbToGain(r.stationSignal.levelDb);
    // Crashes are not counted here; the clamp in mixPiece bounds their peaks.
    const double peak =
        toneAmplitude * (1 + stationOverSignal + noisePeakFactor * noiseRmsOverAmplitude);
    r.signalGain = std::min(1.0, headroom / peak);
    const double amplitude = toneAmplitude * r.signalGain;
    // Solves level² * inBand = amplitude² / 2 * noiseOverSignalPower. If the filter passed the 500
    // Hz whole at 48000 samples a second, inBand would be 0.0208, and 10 dB would give 1.55 times
    // the amplitude. Using the scaled amplitude keeps the ratio whatever signalGain is.
    r.noiseLevel = inBand > 0 ? amplitude * std::sqrt(0.5 * noiseOverSignalPower / inBand) : 0;
    r.stationGain = stationOverSignal * r.signalGain;
    r.crashLevel = r.band.staticCrashes ? amplitude : 0;
}

std::int64_t samplesOf(double seconds) {
    return static_cast<std::int64_t>(std::lround(seconds * sampleRate));
}

void scheduleCrash(BandRenderer& r) {
    // Exponentially distributed gaps: a draw of 0.5 gives 1.04 s. uniform() stays below 1, so the
    // logarithm never gets 0.
    const double gap = -meanCrashGapSeconds * std::log(1.0 - uniform(r.crashRandom));
    r.nextCrash = samplesOf(std::max(shortestCrashGapSeconds, gap));
}

void startCrash(BandRenderer& r) {
    r.crash = between(r.crashRandom, crashPeakOverSignal);
    const double decaySamples = between(r.crashRandom, crashDecayMs) * samplesPerMs;
    // The envelope falls to 1/e in decaySamples. The longest crash, from 8 with 12 ms, needs about
    // 108 ms to reach crashEndLevel.
    r.crashDecay = std::exp(-1.0 / decaySamples);
}

double crashSample(BandRenderer& r) {
    if (r.crash > crashEndLevel) {
        const double x = r.crash * r.crashLevel * whiteNoise(r.crashRandom);
        r.crash *= r.crashDecay;
        return x;
    }
    // The countdown stands still while a crash sounds, so the gap runs from the end of one crash
    // and two never overlap.
    if (--r.nextCrash <= 0) {
        startCrash(r);
        scheduleCrash(r);
    }
    return 0;
}

void startKeyingStep(BandRenderer& r, int toneHz) {
    const auto& keying = r.band.secondStation;
    r.keyingLeft = static_cast<std::int64_t>(keying[r.keyingIndex]) * samplesPerMs;
    // Even entries are tones and odd ones silences, in milliseconds.
    const bool tone = r.keyingIndex % 2 == 0;
    int hz = toneHz + r.stationSignal.offsetHz;
    // With a 600 Hz tone and an offset of -450, 150 Hz is too low, so the station moves to 1050
    // Hz. A change of the wanted tone reaches the station at its next keying step.
    if (hz < lowestSecondStationHz) hz = toneHz - r.stationSignal.offsetHz;
    setRendererTone(r.station, tone ? hz : inaudibleFromHz);
}

// The second station for a piece of samples: it keys its own text over and over.
void renderStation(BandRenderer& r, std::span<std::int16_t> out, int toneHz) {
    const auto& keying = r.band.secondStation;
    while (!out.empty()) {
        // A loop, so that steps of zero length are passed over.
        while (r.keyingLeft <= 0) {
            r.keyingIndex = (r.keyingIndex + 1) % keying.size();
            startKeyingStep(r, toneHz);
        }
        const auto n = static_cast<std::size_t>(
            std::min<std::int64_t>(r.keyingLeft, static_cast<std::int64_t>(out.size())));
        renderTone(r.station, out.first(n));
        r.keyingLeft -= static_cast<std::int64_t>(n);
        out = out.subspan(n);
    }
}

double fadeGain(BandRenderer& r) {
    if (r.band.fading == Fading::off) return 1;
    // A cycle starts and ends at 0 dB, so changing to a new one here makes no jump in level.
    if (r.fadeSample >= samplesOf(r.fade.seconds)) {
        r.fade = drawFadeCycle(r.fadeRandom, r.band.fading);
        r.fadeSample = 0;
    }
    return dbToGain(fadeGainDb(r.fade, static_cast<double>(r.fadeSample) / sampleRate));
}

}  // namespace

BandRandom bandRandom(std::uint32_t seed, BandPart part) {
    // The part fills the low byte, so each part starts from a different number under the same
    // seed.
    std::uint64_t x = (static_cast<std::uint64_t>(seed) << 8) | static_cast<std::uint64_t>(part);
    BandRandom r{splitMix(x)};
    if (r.state == 0) r.state = 1;  // xorshift never leaves 0
    return r;
}

double uniform(BandRandom& r) {
    // The top 53 bits over 2^53 fit a double exactly, and the largest result is still below 1.
    return static_cast<double>(nextBits(r) >> 11) * (1.0 / 9007199254740992.0);
}

FadeCycle drawFadeCycle(BandRandom& r, Fading fading) {
    FadeCycle c;
    c.seconds = between(r, fading == Fading::fast ? fastFadeSeconds : slowFadeSeconds);
    c.depthDb = between(r, fadeDepthDb);
    return c;
}

double fadeGainDb(const FadeCycle& cycle, double secondsIn) {
    // With 10 s and 12 dB this gives -6 dB at 2.5 s, -12 dB at 5 s and 0 again at 10 s.
    return -cycle.depthDb * 0.5 * (1 - std::cos(2 * std::numbers::pi * secondsIn / cycle.seconds));
}

SecondStationSignal drawSecondStation(BandRandom& r) {
    SecondStationSignal s;
    const double offset[2] = {double(secondStationOffsetHz[0]), double(secondStationOffsetHz[1])};
    s.offsetHz = static_cast<int>(std::lround(between(r, offset)));
    if (uniform(r) < 0.5) s.offsetHz = -s.offsetHz;
    s.levelDb = between(r, secondStationLevelDb);
    return s;
}

ReceiverFilter receiverFilter() {
    // The two Q values of a fourth-order Butterworth filter split into second-order sections; both
    // are needed for each pass.
    constexpr double q[2] = {0.5411961001461970, 1.3065629648763766};
    return {butterworthSection(receiverLowHz, q[0], true),
            butterworthSection(receiverLowHz, q[1], true),
            butterworthSection(receiverHighHz, q[0], false),
            butterworthSection(receiverHighHz, q[1], false)};
}

double passedPower(const ReceiverFilter& filter, double fromHz, double toHz) {
    fromHz = std::max(0.0, fromHz);
    toHz = std::min(sampleRate / 2.0, toHz);
    double sum = 0;
    // Sums the gain at the middle of each 1 Hz step.
    for (double hz = fromHz + 0.5; hz < toHz; hz += 1) sum += powerGain(filter, hz);
    return sum * 2 / sampleRate;  // white noise spreads its power evenly up to half the rate
}

void startBandRenderer(BandRenderer& r, const BandConditions& band) {
    r = BandRenderer{};
    r.active = true;
    r.band = band;
    r.noiseRandom = bandRandom(band.seed, BandPart::noise);
    r.fadeRandom = bandRandom(band.seed, BandPart::fading);
    r.crashRandom = bandRandom(band.seed, BandPart::crashes);
    r.stationRandom = bandRandom(band.seed, BandPart::secondStation);
    r.filter = receiverFilter();
    if (band.fading != Fading::off) r.fade = drawFadeCycle(r.fadeRandom, band.fading);
    if (band.staticCrashes) scheduleCrash(r);
    if (!band.secondStation.empty()) {
        // The signal must be drawn before startKeyingStep, which uses its offset, and setLevels,
        // which uses its level. The order of draws also decides what a seed sounds like.
        r.stationSignal = drawSecondStation(r.stationRandom);
        // It is heard from somewhere in its text, not always from the first word.
        r.keyingIndex = 2 * static_cast<std::size_t>(uniform(r.stationRandom) *
                                                     double(band.secondStation.size() / 2));
        startKeyingStep(r, band.toneHz);
    }
    setLevels(r, band.toneHz);
}

void stopBandRenderer(BandRenderer& r) {
    if (r.active) r.stopping = true;
}

namespace {

constexpr std::size_t pieceSamples = 10 * samplesPerMs;

// Takes at most pieceSamples samples, the size of the station's buffer.
void mixPiece(BandRenderer& r, std::span<std::int16_t> samples, int toneHz) {
    const bool noise = r.band.noise, crashes = r.band.staticCrashes;
    const bool station = !r.band.secondStation.empty();
    std::array<std::int16_t, pieceSamples> stationSamples{};
    if (station) renderStation(r, std::span(stationSamples).first(samples.size()), toneHz);
    double gain = fadeGain(r);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Between these points the gain is held, which spares a cosine and a power for each
        // sample.
        if (r.fadeSample % fadeStepSamples == 0) gain = fadeGain(r);
        ++r.fadeSample;
        double band = stationSamples[i] * r.stationGain;
        if (noise || crashes) {
            double x = noise ? r.noiseLevel * whiteNoise(r.noiseRandom) : 0;
            if (crashes) x += crashSample(r);
            band += filterSample(r.filter, x);
        }
        if (r.stopping) {
            if (r.ramp > 0) --r.ramp;
        } else if (r.ramp < edgeSamples) {
            ++r.ramp;
        }
        const double level = static_cast<double>(r.ramp) / edgeSamples;
        // Only the wanted signal fades; the station is added after the filter, and the ramp acts
        // on the band alone.
        const double mixed = samples[i] * r.signalGain * gain + level * band;
        samples[i] = static_cast<std::int16_t>(std::clamp(std::lround(mixed), -32768L, 32767L));
        if (r.stopping && r.ramp == 0) {
            r.active = false;
            return;
        }
    }
}

}  // namespace

void mixBand(BandRenderer& r, std::span<std::int16_t> samples, int toneHz) {
    if (!r.active) return;
    if (toneHz <= 0) toneHz = r.band.toneHz;
    // Measuring the filter takes hundreds of steps, so it is done only when the tone changes.
    if (toneHz != r.levelsForHz) setLevels(r, toneHz);
    while (!samples.empty() && r.active) {
        const std::size_t n = std::min(pieceSamples, samples.size());
        mixPiece(r, samples.first(n), toneHz);
        samples = samples.subspan(n);
    }
}
