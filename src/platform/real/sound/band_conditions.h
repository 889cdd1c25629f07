// Band conditions rendered over the wanted signal sample by sample: a receiver's noise (white
// noise through a 300-2700 Hz filter), fading of the signal, static crashes and a second
// station. The wanted signal's samples are only scaled, so its edges keep their samples.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/real/sound/tone_renderer.h"
#include "platform/sound.h"

// One small generator for each part of the band, all from the one seed, so that what one part
// draws never moves another: the same seed gives the same band sample for sample.
struct BandRandom {
    std::uint64_t state = 0;
};
enum class BandPart { noise, fading, crashes, secondStation };
BandRandom bandRandom(std::uint32_t seed, BandPart part);
double uniform(BandRandom& r);  // 0 <= x < 1

// Fading: each cycle falls from the signal's full level by its depth and rises again.
constexpr double slowFadeSeconds[2] = {5, 15};
constexpr double fastFadeSeconds[2] = {1, 3};
constexpr double fadeDepthDb[2] = {6, 20};
struct FadeCycle {
    double seconds = 0;
    double depthDb = 0;
};
FadeCycle drawFadeCycle(BandRandom& r, Fading fading);
double fadeGainDb(const FadeCycle& cycle, double secondsIn);  // 0 .. -depthDb

// The second station's pitch and strength, drawn once a run of the band.
constexpr int secondStationOffsetHz[2] = {150, 600};
constexpr double secondStationLevelDb[2] = {-10, 3};
constexpr int lowestSecondStationHz = 200;  // an offset below the tone that reaches it goes above
struct SecondStationSignal {
    int offsetHz = 0;  // from the wanted tone, either side
    double levelDb = 0;
};
SecondStationSignal drawSecondStation(BandRandom& r);

// The receiver's filter: fourth-order Butterworth high and low passes.
constexpr double receiverLowHz = 300, receiverHighHz = 2700;
constexpr double snrBandHz = 500;
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
};
using ReceiverFilter = std::array<Biquad, 4>;
ReceiverFilter receiverFilter();
// The share of white noise's power that the filter passes between two frequencies.
double passedPower(const ReceiverFilter& filter, double fromHz, double toHz);

struct BandRenderer {
    bool active = false;
    bool stopping = false;  // the band fades out over one edge, then ends
    int ramp = 0;           // 0 .. edgeSamples: the band's own level rising or falling
    BandConditions band;
    BandRandom noiseRandom, fadeRandom, crashRandom, stationRandom;
    ReceiverFilter filter;
    int levelsForHz = 0;     // the tone the levels were set for
    double signalGain = 1;   // room for the noise and the second station
    double noiseLevel = 0;   // white noise before the filter, in sample units
    double stationGain = 0;  // the second station beside the wanted signal
    double crashLevel = 0;   // a crash's peak before the filter
    FadeCycle fade;
    std::int64_t fadeSample = 0;
    std::int64_t nextCrash = 0;  // samples until the next crash starts
    double crash = 0;            // the current crash's envelope, decaying
    double crashDecay = 0;
    ToneRenderer station;
    SecondStationSignal stationSignal;
    std::size_t keyingIndex = 0;
    std::int64_t keyingLeft = 0;  // samples left of the current tone or silence
};

void startBandRenderer(BandRenderer& r, const BandConditions& band);
// Ends the band after a short fade, so that the noise stops without a click.
void stopBandRenderer(BandRenderer& r);
// Mixes the band into samples that hold the wanted signal, which sounds at toneHz.
void mixBand(BandRenderer& r, std::span<std::int16_t> samples, int toneHz);
