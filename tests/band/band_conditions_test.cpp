// Band conditions from the program's side: the settings as the environment sets them for one
// run, the band around each sending, the second station's keying and the run's one seed.
#include "band/band_conditions.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <set>
#include <string>
#include <vector>

#include "band/second_station.h"
#include "platform/keyboard.h"
#include "practice/character_drill.h"
#include "practice/typed_copy.h"
#include "qso/qso_generator.h"
#include "sending/copy_sheets.h"
#include "storage/exercise_settings_file.h"
#include "support/sending_support.h"

namespace {

struct EnvironmentCase {
    const char* variable;
    const char* value;
    int BandChoice::*choice;
    int expected;
    bool bad;
};

const EnvironmentCase environmentCases[] = {
    {"ZAM_MORSE_NOISE", "10", &BandChoice::noise, 10, false},
    {"ZAM_MORSE_NOISE", "+20", &BandChoice::noise, 20, false},
    {"ZAM_MORSE_NOISE", "-6", &BandChoice::noise, -6, false},
    {"ZAM_MORSE_NOISE", "off", &BandChoice::noise, noiseOff, false},
    {"ZAM_MORSE_NOISE", "21", &BandChoice::noise, noiseOff, true},
    {"ZAM_MORSE_NOISE", "-7", &BandChoice::noise, noiseOff, true},
    {"ZAM_MORSE_NOISE", "10dB", &BandChoice::noise, noiseOff, true},
    {"ZAM_MORSE_FADING", "slow", &BandChoice::fading, fadingSlow, false},
    {"ZAM_MORSE_FADING", "fast", &BandChoice::fading, fadingFast, false},
    {"ZAM_MORSE_FADING", "2", &BandChoice::fading, fadingOff, true},
    {"ZAM_MORSE_FADING", "Slow", &BandChoice::fading, fadingOff, true},
    {"ZAM_MORSE_STATIC", "on", &BandChoice::staticCrashes, 1, false},
    {"ZAM_MORSE_STATIC", "yes", &BandChoice::staticCrashes, 0, true},
    {"ZAM_MORSE_QRM", "on", &BandChoice::secondStation, 1, false},
    {"ZAM_MORSE_QRM", "1", &BandChoice::secondStation, 0, true},
};

const char* const bandVariables[] = {"ZAM_MORSE_NOISE", "ZAM_MORSE_FADING", "ZAM_MORSE_STATIC",
                                     "ZAM_MORSE_QRM", "ZAM_MORSE_SEED"};

}  // namespace

class BandTest : public PracticeTest {
  protected:
    void TearDown() override {
        for (const char* v : bandVariables) unsetenv(v);
        PracticeTest::TearDown();
    }
    // One run's environment read with its messages on standard error.
    std::string readEnvironment() {
        testing::internal::CaptureStderr();
        readBandEnvironment();
        return testing::internal::GetCapturedStderr();
    }
    // A short group sheet; the closing prompt is answered after the sending, at the time given.
    void keyGroupSheet(const char* pool = "E", std::int64_t answerAtMs = afterSendingMs) {
        charPool = pool;
        settings.groupCharCount = 5;
        m.typeKeys("x", answerAtMs);
        groupCopySheet();
    }
};

TEST_F(BandTest, TheEnvironmentSetsEachConditionForOneRun) {
    for (const EnvironmentCase& c : environmentCases) {
        startFresh();
        exerciseSettings.bandNoise = 5;
        exerciseSettings.bandFading = fadingFast;
        exerciseSettings.bandStatic = 1;
        exerciseSettings.bandQrm = 1;
        const ExerciseSettings saved = exerciseSettings;
        setenv(c.variable, c.value, 1);
        const std::string errors = readEnvironment();
        unsetenv(c.variable);
        EXPECT_EQ(bandChoice().*c.choice, c.expected) << c.variable << "=" << c.value;
        if (c.bad) {
            EXPECT_EQ(errors, std::string("zam-morse: ") + c.variable + "=" + c.value +
                                  errors.substr(errors.find(" is not ")))
                << "one line naming the variable";
            EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        } else {
            EXPECT_EQ(errors, "") << c.variable << "=" << c.value;
        }
        // The file keeps what the student chose.
        EXPECT_EQ(exerciseSettings.bandNoise, saved.bandNoise);
        EXPECT_EQ(exerciseSettings.bandFading, saved.bandFading);
        EXPECT_EQ(exerciseSettings.bandStatic, saved.bandStatic);
        EXPECT_EQ(exerciseSettings.bandQrm, saved.bandQrm);
    }
}

// The practice folder's file: words or numbers, held to each condition's range; a damaged value
// keeps the standard one.
TEST_F(BandTest, TheFileHoldsEachConditionToItsRange) {
    const struct {
        const char* line;
        int ExerciseSettings::*field;
        int expected;
    } cases[] = {
        {"noise = off", &ExerciseSettings::bandNoise, noiseOff},
        {"noise = -6", &ExerciseSettings::bandNoise, -6},
        {"noise = 25", &ExerciseSettings::bandNoise, highestSnrDb},
        {"noise = -10", &ExerciseSettings::bandNoise, noiseOff},
        {"noise = loud", &ExerciseSettings::bandNoise, noiseOff},
        {"fading = fast", &ExerciseSettings::bandFading, fadingFast},
        {"fading = 9", &ExerciseSettings::bandFading, fadingFast},
        {"static = on", &ExerciseSettings::bandStatic, 1},
        {"qrm = on", &ExerciseSettings::bandQrm, 1},
        {"qrm = maybe", &ExerciseSettings::bandQrm, 0},
    };
    for (const auto& c : cases) {
        exerciseSettings = {};
        EXPECT_TRUE(readExerciseSettingLine(c.line)) << c.line;
        EXPECT_EQ(exerciseSettings.*c.field, c.expected) << c.line;
    }
    exerciseSettings = {};
    exerciseSettings.bandNoise = 6;
    exerciseSettings.bandFading = fadingSlow;
    const std::string text = exerciseSettingsText({});
    for (const char* line : {"noise = 6\n", "fading = slow\n", "static = off\n", "qrm = off\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
}

TEST_F(BandTest, AChangeOnTheScreenWinsOverTheEnvironmentAndIsKept) {
    setenv("ZAM_MORSE_FADING", "fast", 1);
    readEnvironment();
    setBandSetting(&ExerciseSettings::bandFading, fadingSlow);
    EXPECT_EQ(bandChoice().fading, fadingSlow);
    EXPECT_EQ(exerciseSettings.bandFading, fadingSlow);
}

TEST_F(BandTest, TheBandRunsFromTheCallUpToTheEndSignalAndNotAtAllWhenOff) {
    keyGroupSheet();
    EXPECT_TRUE(m.bandEvents.empty()) << "every condition off: the sound is the clean one";

    startFresh();
    exerciseSettings.bandNoise = 3;
    exerciseSettings.bandQrm = 1;
    keyGroupSheet();
    ASSERT_EQ(m.bandEvents.size(), 2u);
    const BandEvent& start = m.bandEvents[0];
    EXPECT_TRUE(start.started);
    EXPECT_TRUE(start.band.noise);
    EXPECT_EQ(start.band.snrDb, 3);
    EXPECT_EQ(start.band.fading, Fading::off);
    EXPECT_FALSE(start.band.secondStation.empty());
    EXPECT_EQ(start.band.toneHz, settings.toneHz);
    const auto segments = m.toneSegments();
    std::int64_t firstTone = -1, lastToneEnd = -1;
    for (const ToneSegment& s : segments) {
        if (!audible(s)) continue;
        if (firstTone < 0) firstTone = s.startMs;
        lastToneEnd = s.startMs + s.lengthMs;
    }
    EXPECT_LE(start.timeMs, firstTone);
    EXPECT_FALSE(m.bandEvents[1].started);
    EXPECT_GE(m.bandEvents[1].timeMs, lastToneEnd) << "AR is inside the band";
}

TEST_F(BandTest, TheContactPartnersReplyIsSentThroughTheBand) {
    exerciseSettings.bandFading = fadingSlow;
    receivedText = "CQ DE DL1ABC K ";
    makeQsoReply();
    ASSERT_EQ(m.bandEvents.size(), 2u);
    EXPECT_EQ(m.bandEvents[0].band.fading, Fading::slow);
    EXPECT_FALSE(m.bandEvents[1].started);
}

// The newer exercises send through the band too: the typed copy from its call-up to its end
// signal, the drill from its first character to its end, its waits for an answer included.
TEST_F(BandTest, TheTypedCopyAndTheDrillSendThroughTheBand) {
    const struct {
        const char* name;
        void (*exercise)();
        void (*script)(TestMachine&);
    } cases[] = {
        {"typed copy of calls", typedCopyMenu,
         [](TestMachine& t) {
             t.typeKeys("4", 1000);                   // after the menu has discarded a waiting key
             t.pressKey(keyEsc, afterSendingMs);      // the copy handed in
             t.typeKeys("x", 2 * afterSendingMs);     // the grade sheet
             t.pressKey(keyEsc, 3 * afterSendingMs);  // the menu
         }},
        {"character drill", characterDrill,
         [](TestMachine& t) {
             t.pressKey(keyEsc, 20'000);
             t.typeKeys("x", 40'000);
         }},
    };
    for (const auto& c : cases) {
        startFresh();
        settings.groupCharCount = 10;
        lessonTable[1] = "E";
        currentLesson = 1;
        exerciseSettings.drillPool = 1;
        exerciseSettings.bandStatic = 1;
        c.script(m);
        run(c.exercise);
        ASSERT_EQ(m.bandEvents.size(), 2u) << c.name << screenDump();
        EXPECT_TRUE(m.bandEvents[0].band.staticCrashes) << c.name;
        EXPECT_FALSE(m.bandEvents[1].started) << c.name;
        std::int64_t firstTone = -1, lastToneEnd = -1;
        for (const ToneSegment& s : m.toneSegments()) {
            if (!audible(s)) continue;
            if (firstTone < 0) firstTone = s.startMs;
            lastToneEnd = s.startMs + s.lengthMs;
        }
        EXPECT_LE(m.bandEvents[0].timeMs, firstTone) << c.name;
        EXPECT_GE(m.bandEvents[1].timeMs, lastToneEnd) << c.name;
    }
}

// Dots, dashes and gaps of the second station fall into classes that a listener tells apart,
// although no two are quite alike; its text is a call to another station.
TEST_F(BandTest, TheSecondStationKeysAContactWithAnUnevenFist) {
    setSpeed(100);
    const std::vector<int> keying = secondStationKeying();
    ASSERT_EQ(keying.size() % 2, 0u);
    int shortest = keying[0];
    for (std::size_t i = 0; i < keying.size(); i += 2) shortest = std::min(shortest, keying[i]);
    const double unit = shortest / 0.88;
    std::string morse;
    for (std::size_t i = 0; i < keying.size(); i += 2) {
        ASSERT_GT(keying[i + 1], 0);
        morse += keying[i] > 2 * unit ? '-' : '.';
        if (keying[i + 1] > 5 * unit) {
            morse += " / ";
        } else if (keying[i + 1] > 2 * unit) {
            morse += ' ';
        }
    }
    EXPECT_EQ(morse.rfind("-.-. --.- / -.-. --.- / -.. . / ", 0), 0u) << morse;
    EXPECT_GE(keying.back(), 2000) << "a pause before it calls again";
    std::set<int> dots;
    for (std::size_t i = 0; i < keying.size(); i += 2)
        if (keying[i] < 2 * unit) dots.insert(keying[i]);
    EXPECT_GT(dots.size(), 3u) << "an uneven fist";
}

// The run's seed fixes the groups and the band alike; the band draws on its own, so the groups
// do not change when it is switched on.
TEST_F(BandTest, TheSeedFixesTheGroupsAndTheBand) {
    struct Run {
        std::string groups;
        std::uint32_t bandSeed;
    };
    // Each run at another time of day, so that a seed taken from the clock would differ.
    auto run = [this](int noise, const char* seed = "4711", int hour = 9) {
        startFresh();
        m.setTimeOfDay(hour, 0, 0);
        setenv("ZAM_MORSE_SEED", seed, 1);
        readEnvironment();
        exerciseSettings.bandNoise = noise;
        keyGroupSheet("ESTOK");
        randomize();  // as each exercise does: a fixed seed is not replaced by the clock
        keyGroupSheet("ESTOK", 2 * afterSendingMs);
        Run r{std::string(textBuffer[1].str()), 0};
        if (!m.bandEvents.empty()) r.bandSeed = m.bandEvents[0].band.seed;
        return r;
    };
    const Run first = run(10), second = run(10, "4711", 15), clean = run(noiseOff, "4711", 21);
    EXPECT_EQ(first.groups, second.groups);
    EXPECT_EQ(first.bandSeed, second.bandSeed);
    EXPECT_EQ(first.groups, clean.groups);
    const Run other = run(10, "4712");
    EXPECT_NE(first.groups, other.groups);
    EXPECT_NE(first.bandSeed, other.bandSeed);

    setenv("ZAM_MORSE_SEED", "many", 1);
    EXPECT_NE(readEnvironment().find("ZAM_MORSE_SEED=many is not"), std::string::npos);
}
