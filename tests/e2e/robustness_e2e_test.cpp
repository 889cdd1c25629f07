// The program stays usable when something is missing: sound device, write access, room.
#include <gtest/gtest.h>

#include "e2e/e2e_assertions.h"
#include "e2e/e2e_support.h"
#include "support/scratch_dir.h"

TEST(Robustness, NoSoundDeviceRunsSilentlyWithoutMessages) {
    TerminalOptions options;
    options.audio = "device";  // this machine has no sound card
    Terminal t(options);
    t.start();
    ASSERT_TRUE(reachMainMenu(t)) << t.screenText();
    const std::string screen = t.screenText();
    for (const char* chatter : {"ALSA", "PortAudio", "jack", "pulse"})
        EXPECT_EQ(screen.find(chatter), std::string::npos) << chatter;
    t.key("x");
    EXPECT_EQ(t.waitForExit(), 0);
    // The log opens with the program's own words on the sound, before any library's, and says
    // how it ended: which sound system plays, or that none does and why.
    const std::string log = readWholeFile(t.path("state/zam-morse/zam-morse.log"));
    EXPECT_EQ(log.rfind("zam-morse: sound: the sound card, through PipeWire, then PulseAudio, "
                        "then PortAudio\n",
                        0),
              0u)
        << log;
    const bool none = log.find(
                          "zam-morse: no sound: none of PipeWire, PulseAudio, PortAudio "
                          "plays (reasons above)") != std::string::npos;
    EXPECT_TRUE(none || log.find(" plays, device \"") != std::string::npos) << log;
    if (none) {
        EXPECT_NE(log.find("zam-morse: sound: PipeWire does not play: "), std::string::npos) << log;
    }
}

TEST(Robustness, SecondStartReadsTheSavedSettings) {
    TerminalOptions options;
    options.audio = "none";
    Terminal t(options);
    t.start();
    ASSERT_TRUE(reachMainMenu(t)) << t.screenText();
    t.keys({"F2", "F2", "F4"});
    ASSERT_TRUE(shows(t, " speed: 70+ 0 ║ tone: 810"));
    t.key("x");
    ASSERT_EQ(t.waitForExit(), 0);

    Terminal again(options);
    writeWholeFile(again.path("vidarivo.par"), readWholeFile(t.path("vidarivo.par")));
    again.start();
    ASSERT_TRUE(shows(again, mainMenuShown));
    EXPECT_NE(again.screenText().find(" speed: 70+ 0 ║ tone: 810"), std::string::npos)
        << again.screenText();
    again.key("x");
    EXPECT_EQ(again.waitForExit(), 0);
}

TEST(Robustness, ReadOnlyDirectoryReportsTheFailedSaveAndStillEndsWithZero) {
    TerminalOptions options;
    options.audio = "none";
    options.unprivileged = true;
    Terminal t(options);
    if (runningAsRoot() && !nobodyCanEnter(t.dir()))
        GTEST_SKIP() << "the user nobody cannot reach the temporary directory " << t.dir();
    const TemporaryMode readOnly(t.dir(), 0555);
    ASSERT_TRUE(readOnly.applied());
    t.start();
    ASSERT_TRUE(reachMainMenu(t)) << t.screenText();
    t.key("x");
    ASSERT_TRUE(shows(t, "Dos ERROR Nr.: 5  -  Zugriff verweigert"));
    t.key("Enter");
    EXPECT_TRUE(shows(t, "You have learnd 0 minutes effectiv!"));
    EXPECT_EQ(t.waitForExit(), 0);
}

TEST(Robustness, SmallTerminalAsksToEnlargeThenShowsTheScreen) {
    TerminalOptions options;
    options.audio = "none";
    options.columns = 79;
    options.rows = 24;
    Terminal t(options);
    t.start();
    EXPECT_TRUE(shows(t, "80"));  // the request names the size it needs
    EXPECT_EQ(t.screenText().find("eXit"), std::string::npos) << t.screenText();
    t.resize(80, 25);
    ASSERT_TRUE(reachMainMenu(t)) << t.screenText();
    t.key("x");
    EXPECT_EQ(t.waitForExit(), 0);
}

// A terminal type without mouse reports and with eight colours (the Linux console). tmux
// itself speaks xterm's key sequences, so only plain keys are typed here.
TEST(Robustness, TerminalWithoutMouseReportsOrSixteenColours) {
    TerminalOptions options;
    options.audio = "none";
    options.environment = {"TERM=linux"};
    Terminal t(options);
    t.start();
    ASSERT_TRUE(reachMainMenu(t)) << t.screenText();
    t.key("s");
    ASSERT_TRUE(shows(t, "What do you want change:"));
    t.key("Escape");
    ASSERT_TRUE(shows(t, mainMenuShown));
    t.key("x");
    EXPECT_TRUE(shows(t, "73 de QX0TRM..."));
    EXPECT_EQ(t.waitForExit(), 0);
}
