// A 48 kHz 16-bit mono WAV file that is valid at every moment: the header is rewritten after
// every append, so the file can be read while the program runs or after it was killed.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

constexpr int wavHeaderBytes = 44;

struct WavFile {
    int fd = -1;
    std::uint64_t samples = 0;
};

std::array<std::uint8_t, wavHeaderBytes> wavHeader(std::uint32_t dataBytes);
// Creates or empties the file; false with errno set when it cannot, and with notRegular set
// when the name is a directory, FIFO or device (a recording is a file that can be rewritten).
bool openWav(WavFile& wav, const std::string& path, bool* notRegular = nullptr);
bool appendWav(WavFile& wav, std::span<const std::int16_t> samples);
void closeWav(WavFile& wav);
