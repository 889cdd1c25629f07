#include "shell/exit_report.h"

#include <gtest/gtest.h>

#include "morse/keying.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "shell/settings.h"
#include "support/program_fixture.h"

class ExitReportTest : public ProgramTest {};

TEST_F(ExitReportTest, MinutesAndVerdicts) {
    const struct {
        int seconds, minutes;
        const char* verdict;
    } cases[] = {
        {0, 0, "Na, wie gefällt dir dieses Programm? Gedacht ist es zum Morsen lernen!"},
        {29, 0, "Na, wie gefällt dir dieses Programm? Gedacht ist es zum Morsen lernen!"},
        {30, 1, "Na, nicht gerade berühmt was du heute geleistet hast."},
        {89, 1, "Na, nicht gerade berühmt was du heute geleistet hast."},
        {90, 2, "Läuft heute wohl nicht so?"},
        {600, 10, "Nochmal so lange heute und du hast optimal geübt!"},
        {660, 11, "Nochmal so lange heute und du hast optimal geübt!"},
        {1200, 20, "Und morgen geht's wieder mit dem selben fleiße an die selbe..."},
        {1500, 25, "Also für heute hast du schon  fast  genug geübt!"},
        {4229, 70, "Alles was recht ist, aber man kann alles übertreiben!"},
        {4230, 71, "Das glaubt dir keiner, daß du so lange geübt hast! Ich auch nicht!"},
        {32767, 546, "Das glaubt dir keiner, daß du so lange geübt hast! Ich auch nicht!"},
        {-30000, 0, "Na, wie gefällt dir dieses Programm? Gedacht ist es zum Morsen lernen!"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(practiceMinutes(c.seconds), c.minutes) << c.seconds;
        EXPECT_EQ(cp437ToUtf8Glyphs(practiceVerdict(c.minutes)), c.verdict) << c.seconds;
    }
}

TEST_F(ExitReportTest, SavesShowsTheReportAndKeysSeventyThree) {
    settings.practiceSeconds = 600;
    settings.speedCpm = 60;
    recomputeDotUnit();
    EXPECT_EQ(run([] { exitReport(); }), 0);
    EXPECT_TRUE(fileExists("vidarivo.par"));
    EXPECT_EQ(screenText(1), "73 de QX0TRM...");
    EXPECT_EQ(screenText(2), "");
    EXPECT_EQ(screenText(3), "You have learnd 10 minutes effectiv!");
    EXPECT_EQ(screenText(4), "Nochmal so lange heute und du hast optimal geübt!");
    EXPECT_EQ(keyedMorse(100), "--... ...--");
    EXPECT_EQ(m.currentTone(), 0);
    EXPECT_EQ(m.nowMs() - m.tones().back().timeMs, 2000);
}
