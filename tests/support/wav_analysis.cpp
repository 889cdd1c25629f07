/*
 * Measures keyed tones in recorded samples and converts between Morse elements and text. readWav
 * has to succeed first, since findMarks works on the sample rate and samples it fills in.
 * findMarks estimates the tone frequency, mixes the signal with it to get an envelope and takes
 * the half-amplitude crossings as mark edges, counted in samples. marksToMorse compares these
 * lengths only with each other, so it needs no keying speed, and morseToText looks the elements up
 * in the table that textToMorse also uses.
 */
#include "support/wav_analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace {

std::uint32_t le32(const unsigned char* p) {
    // The top byte becomes unsigned before the shift, since 0x80 << 24 does not fit an int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint16_t le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Frequency from the interpolated zero crossings of samples [from, to).
double crossingFrequency(const WavAudio& a, long from, long to) {
    // Neighbouring crossings of a tone lie half a period apart, so the first, the last and the
    // count are enough.
    double first = -1, last = -1;
    long count = 0;
    for (long i = std::max(1L, from); i < to; ++i) {
        const double p = a.samples[i - 1], c = a.samples[i];
        if ((p < 0) == (c < 0) || p == c) continue;
        // The straight line between the two samples meets zero here: -100 followed by 300 gives a
        // quarter of a sample after i - 1.
        const double t = double(i - 1) + p / (p - c);
        if (first < 0) first = t;
        last = t;
        ++count;
    }
    if (count < 3 || last <= first) return 0;
    // Five crossings that span 96 samples at 48000 Hz are two periods: 4 / 2 * 48000 / 96 gives
    // 1000 Hz.
    return (count - 1) / 2.0 * a.sampleRate / (last - first);
}

// The tone frequency, measured over the longest loud stretch of the recording.
double estimateFrequency(const WavAudio& a) {
    int peak = 0;
    for (std::int16_t s : a.samples) peak = std::max(peak, std::abs(int(s)));
    if (peak == 0) return 0;
    // At 48000 Hz this is 120 samples. A steady sine stays within half its peak for a sixth of a
    // period at each zero crossing, 80 samples at 100 Hz, so these dips do not split a tone.
    const long holdSamples = a.sampleRate / 400;  // longer than half a period of 100 Hz
    long bestFrom = 0, bestTo = 0, from = -1, lastLoud = -1;
    const long n = static_cast<long>(a.samples.size());
    // The extra turn at i == n closes a stretch that lasts to the final sample.
    for (long i = 0; i <= n; ++i) {
        const bool loud = i < n && std::abs(int(a.samples[i])) > peak / 2;
        if (loud) {
            if (from < 0 || i - lastLoud > holdSamples) from = i;
            lastLoud = i;
        }
        if (from >= 0 && (i == n || i - lastLoud > holdSamples)) {
            if (lastLoud - from > bestTo - bestFrom) {
                bestFrom = from;
                bestTo = lastLoud;
            }
            from = -1;
        }
    }
    return crossingFrequency(a, bestFrom, bestTo);
}

// The average over one period centred on each sample; zero where the window leaves the data.
std::vector<std::complex<double>> periodAverage(const std::vector<std::complex<double>>& x,
                                                int window) {
    const std::size_t n = x.size();
    std::vector<std::complex<double>> prefix(n + 1), out(n);
    // With running sums, each window costs one subtraction whatever its length.
    for (std::size_t i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + x[i];
    const long half = window / 2;
    for (std::size_t i = 0; i < n; ++i) {
        // A window of 48 covers i - 24 to i + 23, whose centre is i - 0.5. This is the half sample
        // per pass that findMarks takes off again.
        const long lo = static_cast<long>(i) - half;
        const long hi = lo + window;
        // Sample 0 comes out as zero for any window of 2 or more, so a tone that already sounds at
        // the start still gives findMarks a rising edge.
        if (lo < 0 || hi > static_cast<long>(n)) continue;
        out[i] = (prefix[hi] - prefix[lo]) / double(window);
    }
    return out;
}

}  // namespace

bool readWav(const std::string& path, WavAudio& audio) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    if (bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    std::size_t pos = 12;
    int channels = 0, bits = 0;
    while (pos + 8 <= bytes.size()) {
        const std::uint32_t size = le32(&bytes[pos + 4]);
        const unsigned char* body = &bytes[pos + 8];
        if (std::memcmp(&bytes[pos], "fmt ", 4) == 0 && pos + 8 + 16 <= bytes.size()) {
            channels = le16(body + 2);
            audio.sampleRate = static_cast<int>(le32(body + 4));
            bits = le16(body + 14);
        } else if (std::memcmp(&bytes[pos], "data", 4) == 0) {
            // A data chunk ahead of the format chunk also ends here, as channels and bits are
            // still 0.
            if (channels != 1 || bits != 16) return false;
            // The size field can claim more than the file holds, so the samples are cut to the
            // bytes present.
            const std::size_t available = std::min<std::size_t>(size, bytes.size() - pos - 8);
            audio.samples.resize(available / 2);
            for (std::size_t i = 0; i < audio.samples.size(); ++i)
                audio.samples[i] = static_cast<std::int16_t>(le16(body + 2 * i));
            return true;
        }
        // Chunks are padded to an even length: a body of 5 bytes takes 8 + 5 + 1.
        pos += 8 + size + (size & 1);
    }
    return false;
}

std::vector<Mark> findMarks(const WavAudio& a) {
    std::vector<Mark> marks;
    const double f0 = estimateFrequency(a);
    if (f0 <= 0) return marks;
    // One tone period in whole samples: 48000 Hz and 600 Hz give 80.
    const int window = std::max(2, static_cast<int>(std::lround(a.sampleRate / f0)));
    const std::size_t n = a.samples.size();
    // Quadrature demodulation at the tone frequency.
    std::vector<std::complex<double>> mixed(n);
    // Mixing turns a tone of amplitude A into a constant of magnitude A / 2 and a term at twice
    // the frequency. Once the averages have removed that term, doubling the magnitude gives A.
    const double w = 2 * M_PI * f0 / a.sampleRate;
    for (std::size_t i = 0; i < n; ++i)
        mixed[i] = double(a.samples[i]) * std::polar(1.0, -w * double(i));
    // Three passes of a one-period average: the tone's double-frequency term cancels even
    // while the edge's amplitude changes, and the symmetric filter keeps the half-amplitude
    // point of a symmetric edge where it is.
    for (int pass = 0; pass < 3; ++pass) mixed = periodAverage(mixed, window);
    std::vector<double> envelope(n);
    for (std::size_t i = 0; i < n; ++i) envelope[i] = 2.0 * std::abs(mixed[i]);
    // A positive f0 implies that there are samples, so the maximum exists.
    const double peak = *std::max_element(envelope.begin(), envelope.end());
    const double threshold = peak / 2;
    // A centred window of even length sits half a sample late, at each pass.
    const double offset = (window % 2 == 0) ? -1.5 : 0.0;
    bool on = false;
    Mark current;
    for (std::size_t i = 1; i < n; ++i) {
        const double prev = envelope[i - 1], cur = envelope[i];
        if (!on && prev < threshold && cur >= threshold) {
            current.start = double(i - 1) + (threshold - prev) / (cur - prev) + offset;
            on = true;
        } else if (on && prev >= threshold && cur < threshold) {
            current.end = double(i - 1) + (prev - threshold) / (prev - cur) + offset;
            current.frequencyHz = crossingFrequency(a, static_cast<long>(current.start),
                                                    static_cast<long>(current.end) + 1);
            marks.push_back(current);
            on = false;
        }
    }
    return marks;
}

std::string marksToMorse(const std::vector<Mark>& marks) {
    if (marks.empty()) return "";
    // The shortest mark sets the scale, so the recording has to hold at least one dot; dashes
    // alone would all read as dots.
    double dot = marks.front().length();
    for (const Mark& m : marks) dot = std::min(dot, m.length());
    std::string morse;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        if (i > 0) {
            // The limits lie between the usual gaps of 1, 3 and 7 dots. With a dot of 100 samples,
            // a gap of 100 adds nothing, 300 adds a space and 700 a word break.
            const double gap = marks[i].start - marks[i - 1].end;
            if (gap >= 5 * dot) {
                morse += " / ";
            } else if (gap >= 2 * dot) {
                morse += ' ';
            }
        }
        morse += marks[i].length() <= 2 * dot ? '.' : '-';
    }
    return morse;
}

const std::map<std::string, char>& morseCodes() {
    static const std::map<std::string, char> codes = {
        {".-", 'A'},    {"-...", 'B'},   {"-.-.", 'C'},   {"-..", 'D'},    {".", 'E'},
        {"..-.", 'F'},  {"--.", 'G'},    {"....", 'H'},   {"..", 'I'},     {".---", 'J'},
        {"-.-", 'K'},   {".-..", 'L'},   {"--", 'M'},     {"-.", 'N'},     {"---", 'O'},
        {".--.", 'P'},  {"--.-", 'Q'},   {".-.", 'R'},    {"...", 'S'},    {"-", 'T'},
        {"..-", 'U'},   {"...-", 'V'},   {".--", 'W'},    {"-..-", 'X'},   {"-.--", 'Y'},
        {"--..", 'Z'},  {"-----", '0'},  {".----", '1'},  {"..---", '2'},  {"...--", '3'},
        {"....-", '4'}, {".....", '5'},  {"-....", '6'},  {"--...", '7'},  {"---..", '8'},
        {"----.", '9'}, {".-.-.", '<'},  {"-.-.-", '>'},  {"...-.-", '+'}, {"-...-", '='},
        {"-..-.", '/'}, {"..--..", '?'}, {".-.-.-", '.'}, {"--..--", ','}, {"-....-", '-'}};
    return codes;
}

std::string textToMorse(const std::string& text) {
    std::string morse;
    for (char c : text) {
        if (c == ' ') {
            morse += " /";
            continue;
        }
        // Only exact matches are added, so a lower-case letter or an unlisted character leaves
        // nothing behind. "A B" gives ".- / -...".
        for (const auto& [code, letter] : morseCodes()) {
            if (letter == c) morse += (morse.empty() ? "" : " ") + code;
        }
    }
    return morse;
}

std::string morseToText(const std::string& morse) {
    const auto& codes = morseCodes();
    std::string text;
    std::istringstream words(morse);
    std::string token;
    while (words >> token) {
        if (token == "/") {
            text += ' ';
            continue;
        }
        const auto it = codes.find(token);
        // An unknown element group becomes '*', which keeps the place of the character in the
        // text.
        text += it == codes.end() ? '*' : it->second;
    }
    return text;
}
