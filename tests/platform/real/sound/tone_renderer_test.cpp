#include "platform/real/sound/tone_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <vector>

namespace {

struct Step {
    int hz;
    int samples;
};

// The steps rendered in blocks; with a background, the tone is mixed onto that constant.
std::vector<std::int16_t> renderSteps(const std::vector<Step>& steps, int blockSize = 480,
                                      std::optional<std::int16_t> background = std::nullopt) {
    ToneRenderer r;
    std::vector<std::int16_t> out;
    for (const auto& s : steps) {
        setRendererTone(r, s.hz);
        for (int done = 0; done < s.samples;) {
            const int n = std::min(blockSize, s.samples - done);
            std::vector<std::int16_t> block(static_cast<std::size_t>(n), background.value_or(0));
            if (background) {
                mixTone(r, block);
            } else {
                renderTone(r, block);
            }
            out.insert(out.end(), block.begin(), block.end());
            done += n;
        }
    }
    return out;
}

// Tone lengths at half amplitude, in (fractional) samples. The tone's phase is known (it
// starts at 0 on sample firstTone and runs on at hz), so each sample where the sine is well
// away from zero gives the envelope exactly; the half-amplitude crossings are interpolated.
std::vector<double> toneLengths(const std::vector<std::int16_t>& s, int hz, int firstTone) {
    struct Point {
        double at, envelope;
    };
    std::vector<Point> points;
    for (std::size_t i = static_cast<std::size_t>(firstTone); i < s.size(); ++i) {
        const auto cycles = static_cast<double>((i - firstTone) * hz % sampleRate) / sampleRate;
        const double sine = std::sin(2 * std::numbers::pi * cycles);
        if (std::abs(sine) > 0.3)
            points.push_back({static_cast<double>(i), s[i] / (toneAmplitude * sine)});
    }
    std::vector<double> lengths;
    double rise = -1;
    for (std::size_t k = 1; k < points.size(); ++k) {
        const Point a = points[k - 1], b = points[k];
        if ((a.envelope < 0.5) == (b.envelope < 0.5)) continue;
        const double crossing =
            a.at + (0.5 - a.envelope) / (b.envelope - a.envelope) * (b.at - a.at);
        if (rise < 0) {
            rise = crossing;
        } else {
            lengths.push_back(crossing - rise);
            rise = -1;
        }
    }
    return lengths;
}

TEST(ToneRenderer, ElementLengthsHoldAtHalfAmplitude) {
    const int hz = 800;
    const int dot = 60 * samplesPerMs, dash = 180 * samplesPerMs, unit = 60 * samplesPerMs;
    const std::vector<Step> steps = {{0, unit},     {hz, dot},      {25000, unit},
                                     {hz, dash},    {25000, unit},  {hz, 20 * samplesPerMs},
                                     {25000, unit}, {hz, dot + 17}, {0, unit}};
    const auto lengths = toneLengths(renderSteps(steps), hz, unit);
    const std::vector<double> nominal = {dot, dash, 20 * samplesPerMs, dot + 17};
    ASSERT_EQ(lengths.size(), nominal.size());
    for (std::size_t i = 0; i < nominal.size(); ++i) EXPECT_NEAR(lengths[i], nominal[i], 1.0) << i;
}

TEST(ToneRenderer, EdgesAreShapedAndStartOnTheToneChange) {
    const int hz = 700;
    const auto s = renderSteps({{0, 100}, {hz, 4800}, {25000, 4800}});
    // Nothing before the tone change; the fall ends one edge after the change to silence.
    for (int i = 0; i < 100; ++i) ASSERT_EQ(s[i], 0) << i;
    for (int i = 4900 + edgeSamples; i < 9700; ++i) ASSERT_EQ(s[i], 0) << i;
    EXPECT_NE(s[4900 + edgeSamples - 1 - sampleRate / hz / 4], 0);
    // No click: no step from one sample to the next is steeper than a full sine at that pitch.
    const double steepest = toneAmplitude * 2 * std::numbers::pi * hz / sampleRate + 2;
    for (std::size_t i = 1; i < s.size(); ++i) ASSERT_LE(std::abs(s[i] - s[i - 1]), steepest) << i;
}

TEST(ToneRenderer, OutputDoesNotDependOnTheBlockSize) {
    const std::vector<Step> steps = {
        {800, 3000}, {900, 2000}, {25000, 1500}, {800, 2500}, {0, 999}};
    const auto whole = renderSteps(steps, 1 << 20);
    for (int block : {1, 64, 333, 480}) EXPECT_EQ(renderSteps(steps, block), whole) << block;
}

TEST(ToneRenderer, SilentRunningAndOffAreSilence) {
    for (int hz : {0, 25000, 20000}) {
        const auto s = renderSteps({{hz, 2000}});
        EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](std::int16_t v) { return v == 0; })) << hz;
    }
}

TEST(ToneRenderer, RetuningKeepsThePhase) {
    // From 800 to 1000 Hz while sounding: no edge and no jump at the change.
    const auto s = renderSteps({{800, 2400}, {1000, 2400}});
    const double steepest = toneAmplitude * 2 * std::numbers::pi * 1000 / sampleRate + 2;
    EXPECT_LE(std::abs(s[2400] - s[2399]), steepest);
    int peak = 0;
    for (int i = 2400; i < 2400 + 48; ++i) peak = std::max(peak, std::abs(s[i]));
    EXPECT_GE(peak, toneAmplitude - 2);  // full amplitude straight after the change
}

TEST(ToneRenderer, MixingAddsTheToneAndClipsAtFullScale) {
    const std::vector<Step> steps = {{0, 100}, {700, 4800}, {25000, 4800}, {800, 333}};
    EXPECT_EQ(renderSteps(steps, 128, 0), renderSteps(steps));
    // A tone mixed onto a full-scale signal is clipped there, never wrapped to the other sign.
    const auto high = renderSteps(steps, 128, 32767);
    EXPECT_EQ(*std::max_element(high.begin(), high.end()), 32767);
    EXPECT_GE(*std::min_element(high.begin(), high.end()), 32767 - toneAmplitude) << "wrapped";
    const auto low = renderSteps(steps, 128, -32768);
    EXPECT_EQ(*std::min_element(low.begin(), low.end()), -32768);
    EXPECT_LE(*std::max_element(low.begin(), low.end()), -32768 + toneAmplitude) << "wrapped";
}

}  // namespace
