/*
 * Checks the WAV analysis against a synthetic signal whose mark lengths are known exactly, from
 * finding the marks to reading them as Morse and text.
 */
#include "support/wav_analysis.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A tone whose raised-cosine edges cross half amplitude exactly at the nominal edges.
void appendTone(WavAudio& a, int lengthSamples, double hz, int edgeSamples) {
    // The tone is written edgeSamples longer than its nominal length, half an edge at each end.
    // With 4800 and 240, i runs from -120 to 4919, and the gain is 0.5 at i = 0 and at i = 4800.
    const std::size_t start = a.samples.size();
    for (int i = -edgeSamples / 2; i < lengthSamples + edgeSamples / 2; ++i) {
        double gain = 1.0;
        if (i < edgeSamples / 2)
            gain = 0.5 - 0.5 * std::cos(M_PI * (i + edgeSamples / 2.0) / edgeSamples);
        if (i >= lengthSamples - edgeSamples / 2)
            gain = 0.5 +
                   0.5 * std::cos(M_PI * (i - (lengthSamples - edgeSamples / 2.0)) / edgeSamples);
        const double t = double(start + i + edgeSamples / 2);
        a.samples.push_back(
            static_cast<std::int16_t>(12000 * gain * std::sin(2 * M_PI * hz * t / a.sampleRate)));
    }
}

void appendSilence(WavAudio& a, int lengthSamples, int edgeSamples) {
    // Shorter by one edge, which the neighbouring tones fill: 120 + 4560 + 120 samples make the
    // nominal 4800 between half-amplitude points.
    a.samples.insert(a.samples.end(), static_cast<std::size_t>(lengthSamples - edgeSamples), 0);
}

}  // namespace

TEST(WavAnalysis, MeasuresLengthsAtHalfAmplitudeAndDecodes) {
    WavAudio a;
    a.sampleRate = 48000;
    const int edge = 240, dot = 4800;
    appendSilence(a, 9600, edge);
    for (char e : std::string(".-.-.")) {
        appendTone(a, e == '.' ? dot : 3 * dot, 800, edge);
        appendSilence(a, dot, edge);
    }
    const auto marks = findMarks(a);
    ASSERT_EQ(marks.size(), 5u);
    EXPECT_NEAR(marks[0].length(), dot, 1.0);
    EXPECT_NEAR(marks[1].length(), 3 * dot, 1.0);
    EXPECT_NEAR(marks[1].start - marks[0].end, dot, 1.0);
    EXPECT_NEAR(marks[0].frequencyHz, 800, 1.0);
    EXPECT_EQ(marksToMorse(marks), ".-.-.");
    EXPECT_EQ(morseToText(".-.-. / -.-.- ...--"), "< >3");
}
