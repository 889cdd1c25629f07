// Measures the Morse in a recorded WAV file (48 kHz 16-bit mono): tone and gap lengths at half
// amplitude to the sample, tone frequency, and the keyed text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WavAudio {
    int sampleRate = 0;
    std::vector<std::int16_t> samples;
};

// Reads a RIFF/WAVE PCM file; false when the file is missing or not 16-bit mono PCM.
bool readWav(const std::string& path, WavAudio& audio);

struct Mark {
    double start = 0;  // sample where the envelope rises through half amplitude
    double end = 0;    // sample where it falls through half amplitude
    double frequencyHz = 0;
    double length() const { return end - start; }
};

// The tones of the recording, found by demodulating at the recording's own tone frequency.
std::vector<Mark> findMarks(const WavAudio& audio);

// Dots and dashes from the marks: ' ' between characters, " / " between words, classified by
// the shortest mark as the dot length.
std::string marksToMorse(const std::vector<Mark>& marks);

// Morse elements for a text: ' ' between characters, " / " between words.
std::string textToMorse(const std::string& text);

// Text from Morse elements (letters, digits, the signals the trainer keys: <, >, +, =, /, ?).
std::string morseToText(const std::string& morse);
