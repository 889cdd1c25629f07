/*
 * Streams 16-bit mono samples into a WAV file and keeps its header in step with them. Opening
 * writes a header for zero samples; each append puts its data behind the last counted sample,
 * raises the count and writes the header anew. Offsets come from that count, so the descriptor's
 * own position plays no part.
 */
#include "platform/real/sound/wav_file.h"

#include <unistd.h>

#include <cerrno>
#include <limits>
#include <vector>

#include "platform/real/sound/tone_renderer.h"
#include "platform/safe_open.h"

namespace {

constexpr int bytesPerSample = 2;
// RIFF sizes are 32 bits: a recording stops growing just before 4 GB.
constexpr std::uint64_t maxDataBytes = std::numeric_limits<std::uint32_t>::max() - wavHeaderBytes;

void put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

// Low half first, since WAV is little-endian whatever the host: 48000 (0xBB80) becomes 80 BB 00
// 00.
void put32(std::uint8_t* p, std::uint32_t v) {
    put16(p, static_cast<std::uint16_t>(v));
    put16(p + 2, static_cast<std::uint16_t>(v >> 16));
}

// pwrite may take only part of the data, so the loop moves on by what was written.
bool writeAll(int fd, const std::uint8_t* data, std::size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t n = pwrite(fd, data, size, offset);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

bool writeHeader(const WavFile& wav) {
    const auto header = wavHeader(static_cast<std::uint32_t>(wav.samples * bytesPerSample));
    return writeAll(wav.fd, header.data(), header.size(), 0);
}

}  // namespace

std::array<std::uint8_t, wavHeaderBytes> wavHeader(std::uint32_t dataBytes) {
    std::array<std::uint8_t, wavHeaderBytes> h{};
    auto* p = h.data();
    const auto tag = [&](const char* s, int at) {
        for (int i = 0; i < 4; ++i) p[at + i] = static_cast<std::uint8_t>(s[i]);
    };
    tag("RIFF", 0);
    // The size leaves out the tag and itself, 8 bytes: one second of sound, 96000 bytes, gives
    // 96036.
    put32(p + 4, dataBytes + wavHeaderBytes - 8);
    tag("WAVE", 8);
    tag("fmt ", 12);
    put32(p + 16, 16);  // size of the format chunk
    put16(p + 20, 1);   // PCM
    put16(p + 22, 1);   // mono
    put32(p + 24, sampleRate);
    put32(p + 28, sampleRate * bytesPerSample);
    put16(p + 32, bytesPerSample);
    put16(p + 34, 16);
    tag("data", 36);
    put32(p + 40, dataBytes);
    return h;
}

bool openWav(WavFile& wav, const std::string& path, bool* notRegular) {
    const OpenedFile file = createRegularFile(path);
    if (notRegular != nullptr) *notRegular = file.notRegular;
    wav.fd = file.fd;
    wav.samples = 0;
    if (wav.fd < 0) {
        errno = file.error;
        return false;
    }
    if (writeHeader(wav)) return true;
    // closeWav may change errno, so the cause of the failed write is kept across it.
    const int error = errno;
    closeWav(wav);
    errno = error;
    return false;
}

bool appendWav(WavFile& wav, std::span<const std::int16_t> samples) {
    if (wav.fd < 0) return false;
    // Samples beyond the limit are dropped and the call still succeeds. This cap also keeps the
    // byte count within the header's 32-bit fields.
    const std::uint64_t room = (maxDataBytes - wav.samples * bytesPerSample) / bytesPerSample;
    const std::size_t count = std::min<std::uint64_t>(samples.size(), room);
    std::vector<std::uint8_t> bytes(count * bytesPerSample);
    for (std::size_t i = 0; i < count; ++i)
        put16(&bytes[i * bytesPerSample], static_cast<std::uint16_t>(samples[i]));
    const off_t end = static_cast<off_t>(wavHeaderBytes + wav.samples * bytesPerSample);
    if (!writeAll(wav.fd, bytes.data(), bytes.size(), end)) {
        // A part that did fit is cut off again: the file ends where its header says.
        const int error = errno;
        const int ignored = ftruncate(wav.fd, end);
        (void)ignored;
        errno = error;
        return false;
    }
    // The header follows the data: if the program is killed in between, the old header still
    // describes the samples before this append.
    wav.samples += count;
    return writeHeader(wav);
}

void closeWav(WavFile& wav) {
    if (wav.fd >= 0) close(wav.fd);
    wav.fd = -1;
}
