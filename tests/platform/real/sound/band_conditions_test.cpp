// The band renderer: the wanted signal only scaled, the noise at the ratio asked for, the random
// choices within their limits and the same band again from the same seed.
#include "platform/real/sound/band_conditions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int toneHz = 800;

BandConditions allOn(std::uint32_t seed) {
    BandConditions b;
    b.noise = true;
    b.snrDb = 3;
    b.fading = Fading::fast;
    b.staticCrashes = true;
    b.secondStation = {60, 60, 180, 60};
    b.toneHz = toneHz;
    b.seed = seed;
    return b;
}

// A held tone (or silence) with the band mixed in, rendered in 10 ms blocks.
std::vector<std::int16_t> render(const BandConditions& band, int samples, int hz = toneHz) {
    ToneRenderer tone;
    setRendererTone(tone, hz);
    BandRenderer r;
    startBandRenderer(r, band);
    std::vector<std::int16_t> out(static_cast<std::size_t>(samples));
    for (std::size_t at = 0; at < out.size(); at += 480) {
        const auto block = std::span(out).subspan(at, std::min<std::size_t>(480, out.size() - at));
        renderTone(tone, block);
        mixBand(r, block, toneHz);
    }
    return out;
}

double rms(const std::vector<std::int16_t>& s) {
    double sum = 0;
    for (std::int16_t x : s) sum += double(x) * x;
    return std::sqrt(sum / double(s.size()));
}

}  // namespace

TEST(BandConditions, TheSameSeedGivesTheSameBandSampleForSample) {
    EXPECT_EQ(render(allOn(5), sampleRate), render(allOn(5), sampleRate));
    EXPECT_NE(render(allOn(5), sampleRate), render(allOn(6), sampleRate));
}

// Fading alone scales each sample of the clean tone: silence stays silence and every edge
// keeps its samples, so the keying's timing is untouched.
TEST(BandConditions, FadingOnlyScalesTheSignal) {
    BandConditions fading;
    fading.fading = Fading::fast;
    fading.seed = 3;
    fading.toneHz = toneHz;
    const auto faded = render(fading, 4 * sampleRate);
    ToneRenderer clean;
    setRendererTone(clean, toneHz);
    std::vector<std::int16_t> plain(faded.size());
    renderTone(clean, plain);
    const double deepest = std::pow(10.0, -fadeDepthDb[1] / 20);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if (plain[i] == 0) {
            ASSERT_EQ(faded[i], 0) << i;
            continue;
        }
        const double gain = double(faded[i]) / plain[i];
        if (std::abs(plain[i]) < 1000) continue;  // rounding dominates near zero
        ASSERT_GE(gain, deepest - 0.01) << i;
        ASSERT_LE(gain, 1.0 + 0.01) << i;
    }
}

// Over silence only the noise is left. Its whole power lies in the receiver's 2400 Hz, of which
// the 500 Hz around the tone hold their share; the signal keeps room for the noise's peaks.
TEST(BandConditions, TheNoiseMeetsItsRatioAndHardlyClips) {
    BandConditions noise;
    noise.noise = true;
    noise.toneHz = toneHz;
    noise.seed = 9;
    const ReceiverFilter f = receiverFilter();
    const double bandShareDb = 10 * std::log10(passedPower(f, 0, sampleRate / 2.0) /
                                               passedPower(f, toneHz - 250, toneHz + 250));
    for (int snr : {20, 3, 0, -6}) {
        noise.snrDb = snr;
        BandRenderer r;
        startBandRenderer(r, noise);
        std::vector<std::int16_t> quiet(4 * sampleRate);
        mixBand(r, quiet, toneHz);
        const double amplitude = toneAmplitude * r.signalGain;
        const double broadbandDb =
            10 * std::log10(amplitude * amplitude / 2 / std::pow(rms(quiet), 2));
        EXPECT_NEAR(broadbandDb + bandShareDb, snr, 0.3) << snr << " dB";
        const auto clipped = std::count_if(
            quiet.begin(), quiet.end(), [](std::int16_t x) { return x == 32767 || x == -32768; });
        EXPECT_LT(double(clipped) / double(quiet.size()), 1e-4) << snr << " dB";
    }
}

TEST(BandConditions, TheReceiverPassesAbout300To2700Hz) {
    const ReceiverFilter f = receiverFilter();
    const double all = passedPower(f, 0, sampleRate / 2.0);
    EXPECT_NEAR(all, 2 * (receiverHighHz - receiverLowHz) / sampleRate, 0.01);
    EXPECT_LT(passedPower(f, 0, 150), 0.005 * all);
    EXPECT_LT(passedPower(f, 5000, sampleRate / 2.0), 0.005 * all);
    EXPECT_NEAR(passedPower(f, 550, 1050), 2 * snrBandHz / sampleRate, 0.001);
}

TEST(BandConditions, RandomChoicesStayWithinTheirLimits) {
    BandRandom r = bandRandom(1, BandPart::fading);
    const struct {
        Fading fading;
        const double (&seconds)[2];
    } kinds[] = {{Fading::slow, slowFadeSeconds}, {Fading::fast, fastFadeSeconds}};
    for (const auto& kind : kinds) {
        for (int i = 0; i < 1000; ++i) {
            const FadeCycle c = drawFadeCycle(r, kind.fading);
            ASSERT_GE(c.seconds, kind.seconds[0]);
            ASSERT_LE(c.seconds, kind.seconds[1]);
            ASSERT_GE(c.depthDb, fadeDepthDb[0]);
            ASSERT_LE(c.depthDb, fadeDepthDb[1]);
            EXPECT_NEAR(fadeGainDb(c, c.seconds / 2), -c.depthDb, 1e-9);
        }
    }
    BandRandom s = bandRandom(1, BandPart::secondStation);
    for (int i = 0; i < 1000; ++i) {
        const SecondStationSignal q = drawSecondStation(s);
        ASSERT_GE(std::abs(q.offsetHz), secondStationOffsetHz[0]);
        ASSERT_LE(std::abs(q.offsetHz), secondStationOffsetHz[1]);
        ASSERT_GE(q.levelDb, secondStationLevelDb[0]);
        ASSERT_LE(q.levelDb, secondStationLevelDb[1]);
    }
}

// Stopped, the band fades out over one edge and then leaves the samples as they are.
TEST(BandConditions, AStoppedBandFadesOutAndEnds) {
    BandRenderer r;
    BandConditions b = allOn(2);
    b.fading = Fading::off;
    startBandRenderer(r, b);
    std::vector<std::int16_t> block(480);
    mixBand(r, block, toneHz);
    stopBandRenderer(r);
    std::vector<std::int16_t> rest(edgeSamples + 480);
    mixBand(r, rest, toneHz);
    EXPECT_FALSE(r.active);
    for (std::size_t i = edgeSamples; i < rest.size(); ++i) ASSERT_EQ(rest[i], 0) << i;
}
