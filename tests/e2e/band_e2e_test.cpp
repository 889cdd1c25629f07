// Band conditions as a user sets them: on their screen of the setup, kept in the practice
// folder's settings when the program ends, found again at the next start; the environment
// sets them for one run without changing what is kept.
#include <gtest/gtest.h>

#include <string>

#include "e2e/e2e_assertions.h"
#include "e2e/e2e_support.h"

namespace {

const char* const settingsFile = ".zam-morse-settings";

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The practice folder's files carried into another terminal's folder: the next start there.
void carryFolder(const Terminal& from, const Terminal& to) {
    for (const char* file : {"vidarivo.par", settingsFile})
        writeWholeFile(to.path(file), readWholeFile(from.path(file)));
}

void leaveThroughTheExitReport(Terminal& t) {
    t.key("Escape");
    ASSERT_TRUE(shows(t, mainMenuShown));
    t.key("x");
    EXPECT_EQ(t.waitForExit(), 0);
}

}  // namespace

TEST(BandE2e, ConditionsSetOnTheScreenAreFoundAfterARestart) {
    TerminalOptions options;
    options.audio = "none";
    Terminal t(options);
    ASSERT_TRUE(startAtMainMenu(t)) << t.screenText();
    t.key("s");
    ASSERT_TRUE(shows(t, "N. band conditions (noise off, fading off, static off, QRM off)"));
    t.key("n");
    ASSERT_TRUE(shows(t, "4. second station (QRM)"));
    t.keys({"1", "1", "2", "3", "4"});
    ASSERT_TRUE(shows(t, "4. second station (QRM)         on"));
    t.key("Escape");
    const char* const chosen = "N. band conditions (noise +10 dB, fading slow, static on, QRM on)";
    ASSERT_TRUE(shows(t, chosen));
    leaveThroughTheExitReport(t);
    const std::string kept = readWholeFile(t.path(settingsFile));
    for (const char* line : {"noise = 10\n", "fading = slow\n", "static = on\n", "qrm = on\n"})
        EXPECT_TRUE(contains(kept, line)) << line << kept;

    Terminal again(options);
    carryFolder(t, again);
    again.start();
    ASSERT_TRUE(shows(again, mainMenuShown));
    again.key("s");
    EXPECT_TRUE(shows(again, chosen));
    leaveThroughTheExitReport(again);

    // The same folder with the environment over the kept settings for one run.
    TerminalOptions forOneRun = options;
    forOneRun.environment = {"ZAM_MORSE_FADING=fast", "ZAM_MORSE_QRM=loud"};
    Terminal run(forOneRun);
    carryFolder(again, run);
    run.start();
    ASSERT_TRUE(shows(run, mainMenuShown));
    run.key("s");
    EXPECT_TRUE(shows(run, "(noise +10 dB, fading fast, static on, QRM off)"));
    leaveThroughTheExitReport(run);
    EXPECT_TRUE(contains(run.joinedLines(), "zam-morse: ZAM_MORSE_QRM=loud is not off or on"))
        << run.joinedLines();
    EXPECT_EQ(readWholeFile(run.path(settingsFile)), kept) << "the run's values are not kept";
}

namespace {

// Lesson 1 with ten characters recorded flat out: the keyed line and the WAV file's bytes.
struct Recording {
    std::string keyedLine;
    std::string wav;
};

Recording recordLessonOne(const std::vector<std::string>& environment) {
    TerminalOptions options;
    options.audio = "wav-fast";
    options.environment = environment;
    Terminal t(options);
    Recording r;
    t.start();
    if (!reachMainMenu(t)) return r;
    t.key("1");
    if (!t.waitFor("W : .--")) return r;
    for (int i = 0; i < 34; ++i) t.key("F7");
    if (!t.waitFor("chars: 10 ")) return r;
    t.key("1");
    if (!t.waitFor("this is speed", std::chrono::seconds(60))) return r;
    r.keyedLine = t.screen()[5];
    t.key("Enter");
    t.key("Escape");
    if (!t.waitFor(mainMenuShown)) return r;
    t.key("x");
    if (t.waitForExit() != 0) return r;
    r.wav = readWholeFile(t.wavPath());
    return r;
}

}  // namespace

// One seed, the same keys: the same groups and the same recording to the byte, band and all.
// With every condition off the recording is the clean one.
TEST(BandE2e, TheSeedRepeatsTheGroupsAndTheRecording) {
    const std::vector<std::string> band = {"ZAM_MORSE_SEED=77", "ZAM_MORSE_NOISE=3",
                                           "ZAM_MORSE_FADING=fast", "ZAM_MORSE_STATIC=on",
                                           "ZAM_MORSE_QRM=on"};
    const Recording first = recordLessonOne(band), second = recordLessonOne(band);
    ASSERT_FALSE(first.wav.empty());
    EXPECT_FALSE(first.keyedLine.find_first_not_of(' ') == std::string::npos);
    EXPECT_EQ(first.keyedLine, second.keyedLine);
    EXPECT_TRUE(first.wav == second.wav) << "the recordings differ";

    const Recording clean = recordLessonOne({"ZAM_MORSE_SEED=77"});
    const Recording off =
        recordLessonOne({"ZAM_MORSE_SEED=77", "ZAM_MORSE_NOISE=off", "ZAM_MORSE_FADING=off",
                         "ZAM_MORSE_STATIC=off", "ZAM_MORSE_QRM=off"});
    EXPECT_EQ(clean.keyedLine, first.keyedLine) << "the band does not change the groups";
    ASSERT_FALSE(clean.wav.empty());
    EXPECT_TRUE(clean.wav == off.wav) << "the recordings differ";
    EXPECT_EQ(clean.wav.size(), first.wav.size()) << "the band keeps every sample's place";
    EXPECT_FALSE(clean.wav == first.wav);
}
