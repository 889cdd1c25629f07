#include "platform/real/sound/audio_device.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "platform/real/process/monotonic_clock.h"
#include "platform/real/sound/tone_renderer.h"
#include "support/private_sound_server.h"
#include "support/processes.h"
#include "support/scratch_dir.h"
#include "support/unprivileged.h"

namespace {

using std::chrono::milliseconds;

constexpr int toneThreshold = 330;  // 2 % of full scale
constexpr int toneSamplesWanted = 48 * 150;
// A busy machine may take long to start a stream: the side tone stays on until this much of it
// has reached the sink, or this long.
constexpr auto longestToneWait = milliseconds(10000);
// Debian's graph cycle on a virtual machine: 1024 frames, 21.3 ms.
constexpr int longCycleFrames = 1024;
constexpr std::int64_t longCycleNs = std::int64_t{longCycleFrames} * 1'000'000'000 / 48000;
// The tone's shaped rise reaches the threshold 0.35 ms in; the rest is room for the clock.
constexpr std::int64_t toneOnsetNs = 1'000'000;

int loudSamplesRecorded(ServerRecording& r) {
    const std::lock_guard guard(r.lock);
    int loud = 0;
    for (std::int16_t s : r.samples)
        if (std::abs(int(s)) >= toneThreshold) ++loud;
    return loud;
}

// 10 ms of the tone's state, as the program writes it.
bool writePiece(ToneRenderer& r) {
    std::array<std::int16_t, 10 * samplesPerMs> piece;
    renderTone(r, piece);
    return writeAudioDevice(piece);
}

bool eventually(const std::function<bool()>& condition, milliseconds within) {
    return waitUntil(condition, static_cast<int>(within.count()));
}

// A private server in a scratch folder, gone with the fixture.
class SoundServerTest : public ::testing::Test {
  protected:
    void TearDown() override {
        closeAudioDevice();
        server_.reset();
        if (!dir_.empty()) removeScratchDir(dir_);
    }
    bool startServer(SoundServerKind kind) {
        server_.reset();
        if (!dir_.empty()) removeScratchDir(dir_);
        dir_ = makeScratchDir("zam-dev");
        server_ = std::make_unique<PrivateSoundServer>(kind);
        return server_->start(dir_);
    }
    std::string dir_;
    std::unique_ptr<PrivateSoundServer> server_;
};

// What an unprivileged player ends with on a stalling server: 0 when its stream, not
// real-time, ran short and lengthened its period, and went on playing; else which check failed.
int lengthenedAfterUnderruns() {
    if (!openAudioDevice(DeviceRoute::serversOwnFirst)) return 10;
    if (audioDeviceSoundSystem() != "PulseAudio" || audioDeviceRealTime()) return 11;
    const double shortest = audioDeviceOutputLatencyMs();
    ToneRenderer silence;
    const std::int64_t end = monotonicClockNs() + 4'000'000'000;
    while (monotonicClockNs() < end && audioDeviceOutputLatencyMs() == shortest)
        writePiece(silence);
    if (audioDeviceOutputLatencyMs() <= shortest) return 12;
    if (audioDeviceUnderflows() < 2) return 13;
    if (!writePiece(silence)) return 14;
    closeAudioDevice();
    return 0;
}

// Without real-time rights, a stream that runs short twice within a minute asks for a longer
// period and plays on. The server is stopped now and then for a little less than the time
// after which a stream counts as lost. First of the tests: the player is a child of this
// process, and the sound libraries keep state from an earlier use that a child cannot reuse.
TEST_F(SoundServerTest, WithoutRealTimeRightsTheStreamLengthensItsPeriodAfterUnderruns) {
    if (!startServer(SoundServerKind::pulseAudio)) GTEST_SKIP() << server_->why();
    // The unprivileged player reaches the server's socket.
    const std::filesystem::path pulse = std::getenv("PULSE_RUNTIME_PATH");
    for (const std::filesystem::path& folder :
         {std::filesystem::path(dir_), pulse.parent_path(), pulse})
        chmod(folder.c_str(), 0711);
    std::atomic<bool> done{false};
    std::thread stalls([&] {
        for (std::this_thread::sleep_for(milliseconds(500)); !done.load();
             std::this_thread::sleep_for(milliseconds(200))) {
            server_->setServerStopped(true);
            std::this_thread::sleep_for(milliseconds(60));
            server_->setServerStopped(false);
        }
    });
    const int failedCheck = runUnprivileged(lengthenedAfterUnderruns);
    done.store(true);
    stalls.join();
    EXPECT_EQ(failedCheck, 0);
}

// The device the program chooses on each sound server, and the side tone reaching its sink.
TEST_F(SoundServerTest, PlaysTheSideToneThroughTheServersOwnProtocol) {
    const struct {
        SoundServerKind server;
        DeviceRoute route;
        const char* api;
    } cases[] = {
        {SoundServerKind::pipeWire, DeviceRoute::serversOwnFirst, "PipeWire"},
        {SoundServerKind::pipeWire, DeviceRoute::portAudio, "PortAudio"},
        {SoundServerKind::pulseAudio, DeviceRoute::serversOwnFirst, "PulseAudio"},
        {SoundServerKind::pulseAudio, DeviceRoute::portAudio, "PortAudio"},
    };
    for (const auto& c : cases) {
        const std::string name = soundServerName(c.server) + " playing through " + c.api;
        if (!startServer(c.server)) GTEST_SKIP() << name << ": " << server_->why();
        ASSERT_TRUE(openAudioDevice(c.route)) << name;
        EXPECT_EQ(audioDeviceSoundSystem(), c.api) << name;
        setAudioDeviceSideTone(800);
        EXPECT_TRUE(eventually(
            [&] { return loudSamplesRecorded(server_->recording()) >= toneSamplesWanted; },
            longestToneWait))
            << name;
        setAudioDeviceSideTone(0);
        closeAudioDevice();
        EXPECT_EQ(audioDeviceSoundSystem(), "") << name;
    }
}

// The first loud sample recorded from `from` on, on the sink's clock; -1 when none came.
std::int64_t firstToneAtSink(ServerRecording& r, std::size_t from) {
    const std::lock_guard guard(r.lock);
    for (std::size_t i = from; i < r.samples.size(); ++i)
        if (std::abs(int(r.samples[i])) >= toneThreshold) return r.atSinkOf(i);
    return -1;
}

std::size_t samplesRecorded(ServerRecording& r) {
    const std::lock_guard guard(r.lock);
    return r.samples.size();
}

// The side tone is made in the cycle after it is switched on, however long the graph's cycle:
// on the sink's own clock (which a sample the recorder plays itself checks first) it starts
// within one cycle. A tone one cycle later (a buffer queued ahead, or the ring's lead) would
// start a whole cycle later for nearly every press; one late press is allowed for a machine
// that lost a cycle.
TEST_F(SoundServerTest, TheSideToneReachesTheSinkWithinOneCycleOfTheKey) {
    if (!startServer(SoundServerKind::pipeWire)) GTEST_SKIP() << server_->why();
    ASSERT_TRUE(server_->forceQuantum(longCycleFrames));
    // A cycle lost by a busy machine would move the recorder's own sample: three tries.
    std::optional<double> clockError;
    for (int attempt = 0; attempt < 3 && (!clockError || std::abs(*clockError) > 0.05); ++attempt)
        clockError = server_->sinkClockErrorMs();
    ASSERT_TRUE(clockError.has_value());
    EXPECT_NEAR(*clockError, 0, 0.05) << "the recorder's sink clock";
    ASSERT_TRUE(openAudioDevice(DeviceRoute::serversOwnFirst));
    constexpr int presses = 6;
    int late = 0;
    for (int press = 0; press < presses; ++press) {
        // Each press on another phase of the cycle.
        std::this_thread::sleep_for(milliseconds(70 + 7 * press));
        const std::size_t from = samplesRecorded(server_->recording());
        setAudioDeviceSideTone(800);
        const std::int64_t onNs = monotonicClockNs();
        std::this_thread::sleep_for(milliseconds(60));
        setAudioDeviceSideTone(0);
        std::int64_t atSink = -1;
        EXPECT_TRUE(
            eventually([&] { return (atSink = firstToneAtSink(server_->recording(), from)) >= 0; },
                       milliseconds(1000)));
        const std::int64_t latencyNs = atSink - onNs;
        if (latencyNs > longCycleNs + toneOnsetNs) ++late;
        EXPECT_LT(latencyNs, 2 * longCycleNs + toneOnsetNs) << "press " << press;
    }
    EXPECT_LE(late, 1) << "of " << presses << " presses";
}

// A server that hangs, and one that is restarted, cost the sound only while they are away.
TEST_F(SoundServerTest, AStalledOrRestartedServerIsWaitedOutAndTheStreamOpenedAgain) {
    if (!startServer(SoundServerKind::pulseAudio)) GTEST_SKIP() << server_->why();
    ASSERT_TRUE(openAudioDevice(DeviceRoute::serversOwnFirst));
    ToneRenderer silence;
    EXPECT_TRUE(writePiece(silence));

    server_->setServerStopped(true);
    EXPECT_TRUE(eventually([&] { return !writePiece(silence); }, milliseconds(2000)));
    server_->setServerStopped(false);
    EXPECT_TRUE(eventually([&] { return writePiece(silence); }, milliseconds(5000)))
        << "playing again after the server went on";

    ASSERT_TRUE(server_->restartServer(dir_)) << server_->why();
    EXPECT_TRUE(eventually([&] { return !writePiece(silence); }, milliseconds(2000)));
    EXPECT_TRUE(eventually([&] { return writePiece(silence); }, milliseconds(5000)))
        << "playing on the new server";
    EXPECT_EQ(audioDeviceSoundSystem(), "PulseAudio");
}

// A quiet stream stops; a tone written then starts it again and is heard whole.
TEST_F(SoundServerTest, AQuietStreamStopsAndATonePlaysItWhole) {
    for (SoundServerKind kind : {SoundServerKind::pipeWire, SoundServerKind::pulseAudio}) {
        const std::string name = soundServerName(kind);
        if (!startServer(kind)) GTEST_SKIP() << server_->why();
        ASSERT_TRUE(openAudioDevice(DeviceRoute::serversOwnFirst)) << name;
        ToneRenderer tone;
        EXPECT_TRUE(writePiece(tone));
        EXPECT_TRUE(eventually(
            [] {
                quietAudioDevice();
                return !audioDeviceRunning();
            },
            milliseconds(2000)))
            << name;
        setRendererTone(tone, 800);
        for (int i = 0; i < 20; ++i) writePiece(tone);
        setRendererTone(tone, 0);
        for (int i = 0; i < 10; ++i) writePiece(tone);
        EXPECT_TRUE(audioDeviceRunning()) << name;
        closeAudioDevice();
        std::this_thread::sleep_for(milliseconds(100));
        // A late start would cut nothing either: the ring holds what was written.
        EXPECT_GT(loudSamplesRecorded(server_->recording()), 48 * 200 * 3 / 4) << name;
    }
}

}  // namespace
