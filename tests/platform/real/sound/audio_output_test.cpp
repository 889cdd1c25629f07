#include "platform/real/sound/audio_output.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/real/sound/tone_renderer.h"
#include "support/scratch_dir.h"

namespace {

class WavSinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = makeScratchDir("zam-sink");
        ASSERT_FALSE(dir_.empty());
        path_ = dir_ + "/out.wav";
    }
    void TearDown() override {
        closeAudio();
        removeScratchDir(dir_);
    }
    std::vector<std::int16_t> samples() const {
        std::ifstream in(path_, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
        std::vector<std::int16_t> s;
        for (std::size_t i = 44; i + 1 < bytes.size(); i += 2)
            s.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                  static_cast<unsigned char>(bytes[i + 1]) << 8));
        return s;
    }
    std::string dir_, path_;
};

TEST_F(WavSinkTest, UnpacedFileHoldsExactlyWhatWasRendered) {
    openAudio("wav-fast:" + path_);
    ASSERT_EQ(audioSinkKind(), SinkKind::wavFast);
    audioDelay(10);
    audioSetTone(800);
    audioDelay(60);
    audioSetTone(25000);
    audioDelay(60);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // idle time is not recorded
    audioIdle();
    audioSetTone(0);
    audioDelay(7);
    closeAudio();
    const auto s = samples();
    ASSERT_EQ(s.size(), (10 + 60 + 60 + 7) * samplesPerMs);
    EXPECT_EQ(s[10 * samplesPerMs - 1], 0);
    EXPECT_NE(s[20 * samplesPerMs + 15], 0);  // a quarter period of 800 Hz in
    EXPECT_EQ(s[70 * samplesPerMs + edgeSamples], 0);
}

TEST_F(WavSinkTest, ClosingEndsASoundingToneWithAnEdge) {
    openAudio("wav-fast:" + path_);
    audioSetTone(800);
    audioDelay(20);
    closeAudio();
    const auto s = samples();
    ASSERT_EQ(s.size(), 20 * samplesPerMs + edgeSamples);
    EXPECT_LT(std::abs(s.back()), 200);
}

TEST_F(WavSinkTest, PacedFileRecordsTheSilenceOfAWait) {
    openAudio("wav:" + path_);
    ASSERT_EQ(audioSinkKind(), SinkKind::wavPaced);
    audioSetTone(800);
    audioDelay(20);
    audioSetTone(25000);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // a key wait in a menu
    audioIdle();
    audioSetTone(800);
    audioDelay(20);
    closeAudio();
    const auto s = samples();
    // The wait shows as silence between the two tones: the time it lasted, less the lead the
    // program had before it (20 ms).
    EXPECT_GE(s.size(), (200 + 20) * samplesPerMs);
    std::size_t lastOfFirst = 0, firstOfSecond = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] != 0) {
            if (lastOfFirst != 0 && i > lastOfFirst + samplesPerMs) {
                firstOfSecond = i;
                break;
            }
            lastOfFirst = i;
        }
    EXPECT_GE(firstOfSecond - lastOfFirst, 170u * samplesPerMs);
}

// A stall of the program in the middle of a tone: the recording catches up with the clock by
// silence, and the tone used to drop to 0 in one sample (a hard click) before it.
TEST_F(WavSinkTest, ACatchUpAfterAStallEndsTheToneWithItsEdge) {
    openAudio("wav:" + path_);
    audioSetTone(800);
    audioDelay(20);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));  // the stall
    audioDelay(20);
    closeAudio();
    const auto s = samples();
    std::size_t silenceStart = 0;
    for (std::size_t i = 0, zeros = 0; i < s.size() && silenceStart == 0; ++i) {
        zeros = s[i] == 0 ? zeros + 1 : 0;
        if (zeros == 10 * samplesPerMs) silenceStart = i + 1 - zeros;
    }
    ASSERT_GT(silenceStart, 20u * samplesPerMs);
    int last = 0;  // the largest sample of the quarter period before the silence
    for (std::size_t i = silenceStart - 15; i < silenceStart; ++i)
        last = std::max(last, std::abs(static_cast<int>(s[i])));
    EXPECT_LT(last, toneAmplitude / 20);
}

// Only the sound device makes the side tone apart; a file has it on its timeline.
TEST_F(WavSinkTest, TheSideToneIsOnTheFilesTimeline) {
    std::vector<std::int16_t> recorded[2];
    for (const bool side : {false, true}) {
        openAudio("wav-fast:" + path_);
        for (const int hz : {800, 25000, 800, 0}) {
            if (side) {
                audioSetSideTone(hz);
            } else {
                audioSetTone(hz);
            }
            audioDelay(13);
        }
        closeAudio();
        recorded[side] = samples();
    }
    EXPECT_EQ(recorded[true], recorded[false]);
    EXPECT_EQ(recorded[true].size(), 4u * 13 * samplesPerMs);
}

// The start refuses a recording it cannot make, with the reason; the null sink stands in.
TEST_F(WavSinkTest, AFileThatCannotBeCreatedIsToldAndLeavesTheNullSink) {
    const std::string fifo = dir_ + "/fifo.wav";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {dir_ + "/missing/out.wav", "No such file or directory"},
        {dir_, "it is not a regular file"},
        {fifo, "it is not a regular file"},  // would wait for a reader
    };
    for (const auto& c : cases) {
        EXPECT_EQ(openAudio("wav:" + c.path), "cannot record to " + c.path + ": " + c.reason + ".");
        EXPECT_EQ(audioSinkKind(), SinkKind::none);
        audioSetTone(800);
        audioDelay(5);
        closeAudio();
    }
    unlink(fifo.c_str());
    EXPECT_EQ(openAudio("wav-fast:" + path_), "");
}

// A write that fails later (a full disk; here a file-size limit) stops the recording with one
// logged line, keeps the file valid up to there, and the program runs on.
TEST_F(WavSinkTest, AWriteThatFailsStopsTheRecordingAndSaysSoOnce) {
    constexpr rlim_t limitBytes = 48000;  // half a second of samples
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{limitBytes, limitBytes};
        setrlimit(RLIMIT_FSIZE, &limit);
        if (!openAudio("wav-fast:" + path_).empty()) _exit(10);
        testing::internal::CaptureStderr();
        audioSetTone(800);
        audioDelay(2000);
        const std::string logged = testing::internal::GetCapturedStderr();
        const std::string& problem = audioRecordingProblem();
        closeAudio();
        if (problem.find("the recording to " + path_ + " stopped after 0.") != 0) _exit(11);
        if (problem.find("File too large") == std::string::npos) _exit(12);
        if (logged != "zam-morse: " + problem + "\n") _exit(13);
        _exit(audioRecordingProblem() == problem ? 0 : 14);  // kept for the user after closing
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const auto recorded = samples();
    EXPECT_GT(recorded.size(), 0u);
    EXPECT_LE(recorded.size() * 2 + 44, limitBytes);
    std::ifstream in(path_, std::ios::binary);
    char header[44];
    in.read(header, sizeof header);
    std::uint32_t dataBytes = 0;
    std::memcpy(&dataBytes, header + 40, 4);
    EXPECT_EQ(dataBytes, recorded.size() * 2);  // the header matches what is in the file
}

TEST(AudioSetting, NamesTheSink) {
    const struct {
        const char* setting;
        SinkKind kind;
        const char* path;
        DeviceRoute route = DeviceRoute::serversOwnFirst;
    } cases[] = {
        {"device", SinkKind::device, ""},
        {"portaudio", SinkKind::device, "", DeviceRoute::portAudio},
        {"wav:/tmp/a.wav", SinkKind::wavPaced, "/tmp/a.wav"},
        {"wav-fast:out.wav", SinkKind::wavFast, "out.wav"},
        {"none", SinkKind::none, ""},
    };
    for (const auto& c : cases) {
        const std::optional<SinkChoice> choice = parseAudioSetting(c.setting);
        ASSERT_TRUE(choice) << c.setting;
        EXPECT_EQ(choice->kind, c.kind) << c.setting;
        EXPECT_EQ(choice->path, c.path) << c.setting;
        EXPECT_EQ(choice->route, c.route) << c.setting;
        EXPECT_EQ(audioSettingProblem(c.setting), "") << c.setting;
    }
}

// These used to mean the sound card without a word.
TEST(AudioSetting, ASettingThatNamesNoSinkIsSaidWithTheChoices) {
    for (const char* setting : {"NONE", " none", "wav", "wav:", "wav-fast:", "", "speaker"}) {
        EXPECT_FALSE(parseAudioSetting(setting)) << setting;
        EXPECT_EQ(audioSettingProblem(setting),
                  std::string("unknown audio setting \"") + setting +
                      "\" (the choices: device, portaudio, none, wav:PATH, wav-fast:PATH); "
                      "using device.");
    }
}

}  // namespace
