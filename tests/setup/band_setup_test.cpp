// The band conditions' screen: each key steps its setting, the noise also by single dB, and the
// setup menu's row shows the result.
#include "setup/band_setup.h"

#include <gtest/gtest.h>

#include "band/band_conditions.h"
#include "base/exercise_settings.h"
#include "base/screen_frame.h"
#include "setup/setup_menu.h"
#include "support/program_fixture.h"

class BandSetupTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        drawScreenFrame();
    }
};

TEST_F(BandSetupTest, KeysStepTheSettingsAndTheSetupMenuShowsThem) {
    m.typeKeys("N");
    m.typeKeys("1");   // off -> +20
    m.typeKeys("11");  // +10, +6
    m.typeKeys("+");   // +7
    m.typeKeys("22");  // slow, fast
    m.typeKeys("3");
    m.typeKeys("4");
    m.typeKeys("\x1b\x1b");
    run(runSetupMenu);
    EXPECT_EQ(exerciseSettings.bandNoise, 7);
    EXPECT_EQ(exerciseSettings.bandFading, fadingFast);
    EXPECT_EQ(exerciseSettings.bandStatic, 1);
    EXPECT_EQ(exerciseSettings.bandQrm, 1);
    EXPECT_EQ(workText(13, 6), "N. band conditions (noise +7 dB, fading fast, static on, QRM on)");
}

TEST_F(BandSetupTest, TheNoiseStaysWithinItsRangeAndStepsBackToOff) {
    const struct {
        int from;
        const char* keys;
        int to;
    } cases[] = {
        {20, "+", 20},
        {lowestSnrDb, "-", lowestSnrDb},
        {noiseOff, "+-", noiseOff},
        {-6, "1", noiseOff},
        {7, "1", 6},
        {-4, "1", -6},
        {noiseOff, "1", 20},
    };
    for (const auto& c : cases) {
        exerciseSettings.bandNoise = c.from;
        m.typeKeys(c.keys);
        m.typeKeys("\x1b");
        run(bandSetup);
        EXPECT_EQ(exerciseSettings.bandNoise, c.to) << c.from << " " << c.keys;
    }
    EXPECT_TRUE(screenContains("1. noise (signal to noise)")) << screenDump();
}
