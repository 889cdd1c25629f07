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
constexpr auto toneLength = std::chrono::milliseconds(300);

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
                GTEST_SKIP() << server.why();
            }
            ASSERT_TRUE(openAudioDevice(c.route)) << name;
            EXPECT_EQ(audioDeviceSoundSystem(), c.api) << name;
            setAudioDeviceSideTone(800);
            std::this_thread::sleep_for(toneLength);
            setAudioDeviceSideTone(0);
            closeAudioDevice();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the recorder's last
            // At least half the tone's samples reached the sink (a sine is loud most of the time).
            EXPECT_GT(loudSamplesRecorded(server.recording()), 48 * 300 / 2) << name;
            EXPECT_EQ(audioDeviceSoundSystem(), "") << name;
        }
        removeScratchDir(dir);
    }
}

}  // namespace
