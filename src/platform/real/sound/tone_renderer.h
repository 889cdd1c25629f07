// The tone generator sample by sample: 48 kHz, 16-bit, phase-continuous, every edge a raised
// cosine. An edge starts on the sample where the tone changes and crosses half amplitude
// halfway through, so both edges of an element lie the same half ramp late and its length
// measured at half amplitude is exactly the time between the two tone changes.
#pragma once

#include <cstdint>
#include <span>

constexpr int sampleRate = 48000;
constexpr int samplesPerMs = sampleRate / 1000;
constexpr int edgeSamples = 4 * samplesPerMs;  // 4 ms edges: no key clicks
// A tone at or above this frequency is inaudible: silent running is rendered as silence.
constexpr int inaudibleFromHz = 20000;
constexpr std::int16_t toneAmplitude = 16384;

struct ToneRenderer {
    int stateHz = 0;     // as set: 0 off, an audible frequency, or silent running
    int soundingHz = 0;  // the frequency heard, kept while an edge falls
    int edge = 0;        // 0 silent .. edgeSamples full amplitude
    double phase = 0;    // in cycles, 0..1
};

bool isAudible(int hz);
void setRendererTone(ToneRenderer& r, int hz);
void renderTone(ToneRenderer& r, std::span<std::int16_t> out);
// Adds the tone to what `out` holds, clipped at full scale.
void mixTone(ToneRenderer& r, std::span<std::int16_t> out);
// The sound stopped for a while (the device played silence): the next sound starts with an edge.
void interruptTone(ToneRenderer& r);
