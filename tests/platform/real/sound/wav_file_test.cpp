/*
 * Writes WAV files into a scratch directory and reads their bytes back, so the checks rest on what
 * is on disk and not on what the writer reports. The fixture makes the directory before each test
 * and removes it afterwards. A shared check ties the header's two size fields to the real file
 * length, so a header left stale by an append fails.
 */
#include "platform/real/sound/wav_file.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // The top byte is widened to unsigned before its shift: as a promoted int, a value of 0x80 or
    // more shifted by 24 would reach the sign bit.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A reader's view: the header describes 48 kHz 16-bit mono and the data the file holds.
void expectValid(const std::vector<std::uint8_t>& f, std::uint32_t samples) {
    // Guards the fixed offsets below, since a shorter file would be read past its end. It leaves
    // only this helper, not the calling test.
    ASSERT_GE(f.size(), 44u);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "RIFF");
    // The RIFF size leaves out its own 8 leading bytes: a file without samples has 44 bytes and
    // stores 36.
    EXPECT_EQ(le32(f, 4), f.size() - 8);
    EXPECT_EQ(std::string(f.begin() + 8, f.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le16(f, 20), 1);  // PCM
    EXPECT_EQ(le16(f, 22), 1);  // mono
    EXPECT_EQ(le32(f, 24), 48000u);
    // Bytes per second: 48000 samples of 2 bytes each.
    EXPECT_EQ(le32(f, 28), 96000u);
    EXPECT_EQ(le16(f, 32), 2);
    EXPECT_EQ(le16(f, 34), 16);
    EXPECT_EQ(std::string(f.begin() + 36, f.begin() + 40), "data");
    EXPECT_EQ(le32(f, 40), samples * 2);
    EXPECT_EQ(f.size(), 44u + samples * 2);
}

class WavFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = makeScratchDir("zam-wav");
        ASSERT_FALSE(dir_.empty());
        path_ = dir_ + "/out.wav";
    }
    void TearDown() override { removeScratchDir(dir_); }
    std::string dir_, path_;
};

TEST_F(WavFileTest, ValidAfterOpeningAndAfterEveryAppend) {
    WavFile wav;
    ASSERT_TRUE(openWav(wav, path_));
    expectValid(readFile(path_), 0);
    const std::vector<std::int16_t> first = {0, 1, -1, 32767, -32768};
    ASSERT_TRUE(appendWav(wav, first));
    expectValid(readFile(path_), 5);  // the file is read while still open
    ASSERT_TRUE(appendWav(wav, std::vector<std::int16_t>(1000, 7)));
    closeWav(wav);
    const auto f = readFile(path_);
    expectValid(f, 1005);
    // Sample i starts at byte 44 + 2 * i, so sample 3 is at 50. Negative samples are compared as
    // unsigned bit patterns: -1 reads as 0xFFFF, -32768 as 0x8000.
    EXPECT_EQ(le16(f, 44 + 3 * 2), 32767);
    EXPECT_EQ(le16(f, 44 + 4 * 2), 0x8000);
    EXPECT_EQ(le16(f, 44 + 2 * 2), 0xFFFF);
}

TEST_F(WavFileTest, ReopeningStartsAfresh) {
    WavFile wav;
    ASSERT_TRUE(openWav(wav, path_));
    ASSERT_TRUE(appendWav(wav, std::vector<std::int16_t>(100, 1)));
    closeWav(wav);
    ASSERT_TRUE(openWav(wav, path_));
    closeWav(wav);
    expectValid(readFile(path_), 0);
}

TEST_F(WavFileTest, AFileThatCannotBeCreatedFailsCleanly) {
    WavFile wav;
    // The parent directory does not exist, so the open fails; the append then runs on a WavFile
    // that holds no open file and must report failure too.
    EXPECT_FALSE(openWav(wav, dir_ + "/missing/out.wav"));
    EXPECT_FALSE(appendWav(wav, std::vector<std::int16_t>(10, 1)));
}

}  // namespace
