#include "platform/real/sound/tone_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

// Rising edge: sample k of the edge has 0.5 - 0.5 cos(pi (k + 0.5) / n), so the first half
// lies below and the second half above half amplitude; the falling edge is its mirror.
const std::array<double, edgeSamples>& edgeShape() {
    static const std::array<double, edgeSamples> shape = [] {
        std::array<double, edgeSamples> s{};
        for (int k = 0; k < edgeSamples; ++k)
            s[k] = 0.5 - 0.5 * std::cos(std::numbers::pi * (k + 0.5) / edgeSamples);
        return s;
    }();
    return shape;
}

// The envelope of the next sample; the edge moves on.
double nextEnvelope(ToneRenderer& r) {
    const auto& shape = edgeShape();
    const bool on = isAudible(r.stateHz);
    if (on && r.edge < edgeSamples) return shape[r.edge++];
    if (!on && r.edge > 0) return shape[--r.edge];
    return r.edge == edgeSamples ? 1.0 : 0.0;
}

// One sample of the tone; the edge and the phase move on. Silence costs no sine.
std::int16_t nextSample(ToneRenderer& r) {
    const double envelope = nextEnvelope(r);
    const double phase = r.phase;
    r.phase += static_cast<double>(r.soundingHz) / sampleRate;
    if (r.phase >= 1.0) r.phase -= 1.0;
    if (envelope == 0.0) return 0;
    return static_cast<std::int16_t>(
        std::lround(toneAmplitude * envelope * std::sin(2 * std::numbers::pi * phase)));
}

}  // namespace

bool isAudible(int hz) {
    return hz > 0 && hz < inaudibleFromHz;
}

void setRendererTone(ToneRenderer& r, int hz) {
    r.stateHz = hz;
    if (isAudible(hz)) r.soundingHz = hz;
}

void interruptTone(ToneRenderer& r) {
    r.edge = 0;
}

void renderTone(ToneRenderer& r, std::span<std::int16_t> out) {
    for (auto& sample : out) sample = nextSample(r);
}

void mixTone(ToneRenderer& r, std::span<std::int16_t> out) {
    for (auto& sample : out) {
        const int sum = sample + nextSample(r);
        sample = static_cast<std::int16_t>(std::clamp(sum, -32768, 32767));
    }
}
