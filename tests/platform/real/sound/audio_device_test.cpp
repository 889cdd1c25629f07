#include "platform/real/sound/audio_device.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "support/private_sound_server.h"
#include "support/scratch_dir.h"

namespace {

constexpr int toneThreshold = 330;  // 2 % of full scale
constexpr int toneSamplesWanted = 48 * 150;
// A busy machine may take long to start a stream: the tone stays on until this much of it has
// reached the sink, or this long.
constexpr auto longestWait = std::chrono::seconds(10);

std::string scratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zam-dev-XXXXXX").string();
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

int loudSamplesRecorded(ServerRecording& r) {
    const std::lock_guard guard(r.lock);
    int loud = 0;
    for (std::int16_t s : r.samples)
        if (std::abs(int(s)) >= toneThreshold) ++loud;
    return loud;
}

// The device the program chooses on each sound server, and the side tone reaching its sink.
TEST(SoundDevice, PlaysTheSideToneThroughTheServersOwnProtocol) {
    const struct {
        SoundServerKind server;
        DeviceRoute route;
        const char* api;
    } cases[] = {
        {SoundServerKind::pipeWire, DeviceRoute::pipeWireFirst, "PipeWire"},
        {SoundServerKind::pipeWire, DeviceRoute::portAudio, "PortAudio"},
        {SoundServerKind::pulseAudio, DeviceRoute::pipeWireFirst, "PortAudio"},
    };
    for (const auto& c : cases) {
        const std::string name = soundServerName(c.server) + " playing through " + c.api;
        const std::string dir = scratchDir();
        ASSERT_FALSE(dir.empty());
        {
            PrivateSoundServer server(c.server);
            if (!server.start(dir)) {
                removeScratchDir(dir);
                GTEST_SKIP() << name << ": " << server.why();
            }
            ASSERT_TRUE(openAudioDevice(c.route)) << name;
            EXPECT_EQ(audioDeviceSoundSystem(), c.api) << name;
            setAudioDeviceSideTone(800);
            const auto giveUp = std::chrono::steady_clock::now() + longestWait;
            while (loudSamplesRecorded(server.recording()) < toneSamplesWanted &&
                   std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            setAudioDeviceSideTone(0);
            closeAudioDevice();
            EXPECT_GE(loudSamplesRecorded(server.recording()), toneSamplesWanted) << name;
            EXPECT_EQ(audioDeviceSoundSystem(), "") << name;
        }
        removeScratchDir(dir);
    }
}

}  // namespace
