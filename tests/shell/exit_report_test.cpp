/*
 * Checks the closing report from its arithmetic up to the finished screen. Seconds are turned into
 * whole minutes, the minutes pick a verdict, and exitReport() then saves the settings, shows both
 * and keys 73 before the program ends. The first two tests call the two helpers directly with
 * table values; the last one sets practice time and speed and runs the whole sequence on the
 * simulated machine.
 */
#include "shell/exit_report.h"

#include <gtest/gtest.h>

#include "base/settings.h"
#include "morse/keying.h"
#include "platform/files.h"
#include "platform/models/cp437.h"
#include "support/program_fixture.h"

class ExitReportTest : public ProgramTest {};

// Halves round up: 4229 s is 70.48 minutes and gives 70, while 4230 s is exactly 70.5 and gives
// 71. Negative sums count as no practice, and 32767 gives 546, the last minute of the verdict
// table below.
TEST_F(ExitReportTest, SecondsRoundToMinutes) {
    const struct {
        int seconds, minutes;
    } cases[] = {
        {0, 0},     {29, 0},    {30, 1},    {89, 1},      {90, 2}, {600, 10},
        {1200, 20}, {4229, 70}, {4230, 71}, {32767, 546}, {-1, 0}, {-30000, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(practiceMinutes(c.seconds), c.minutes) << c.seconds;
}

// Every row of the verdict table, each at its first and its last minute (the last row up to
// the largest 16-bit sum of seconds), so a shifted boundary or a changed text shows.
TEST_F(ExitReportTest, EveryVerdictFromItsFirstToItsLastMinute) {
    const struct {
        int firstMinute, lastMinute;
        const char* verdict;
    } rows[] = {
        {0, 0, "Na, wie gefällt dir dieses Programm? Gedacht ist es zum Morsen lernen!"},
        {1, 1, "Na, nicht gerade berühmt was du heute geleistet hast."},
        {2, 2, "Läuft heute wohl nicht so?"},
        {3, 3, "War das schon alles für heute?"},
        {4, 4, "Für eine Pause ist es schon noch zu früh."},
        {5, 5, "So, wenn dein Aufwärmtraining nun fertig ist, kannst du ja jetzt anfangen!!!"},
        {6, 6, "Etwas länger sollte man schon üben."},
        {7, 7, "Keine Lust mehr??"},
        {8, 8, "Hast wohl den falschen Knopf erwischt! Der war nähmlich zum Aussteigen."},
        {9, 9, "Lief doch prima! Und um besser zu werden starten wir das Prg gleich wieder!"},
        {10, 11, "Nochmal so lange heute und du hast optimal geübt!"},
        {12, 12, "Na ja, etwas mehr Durchhaltevermögen hätte ich schon erwartet!"},
        {13, 13, "Einmal gehts heute noch und du kommst bei der Prüfung sicher durch."},
        {14, 14, "Für eine kleine Pause ist es gerade recht!"},
        {15, 15, "Nicht schlecht! ...wenn du jeden Tag 2 mal so lange übst!"},
        {16, 17, "Willst du bei der Prüfung nicht versagen, mußt du dich heute noch mal plagen!"},
        {18, 19, "Heute gings wohl prima! Üb heute gleich nochmal!"},
        {20, 20, "Und morgen geht's wieder mit dem selben fleiße an die selbe..."},
        {21, 22, "Nur die Besten kommen durch! Übe jeden Tag so weiter und du gehörst dazu!"},
        {23, 24, "Ohne Fleiß kein .--. .-. . .. ... !"},
        {25, 27, "Also für heute hast du schon  fast  genug geübt!"},
        {28, 30, "So machst du's richtig! Weiter so!"},
        {31, 34, "Lange durchgehalten! Aber du solltest die Übungen auf 3*10 min aufteilen!"},
        {35, 37, "Man übst du lange! Hast du morgen schon deine Prüfung?"},
        {38, 40, "Dein Kopf muß ja schon rauchen vor lauter üben!"},
        {41, 50, "Ich hoffe du hörst das gepipse nicht im Schlaf!"},
        {51, 60, "Also wenn du heute noch nicht genug hast, dann übe weiter..."},
        {61, 70, "Alles was recht ist, aber man kann alles übertreiben!"},
        {71, 546, "Das glaubt dir keiner, daß du so lange geübt hast! Ich auch nicht!"},
    };
    int expectedFirst = 0;
    for (const auto& row : rows) {
        // Each row must start one past the end of the row before, so a gap or an overlap stops the
        // test here: after {10, 11} the next first minute has to be 12.
        ASSERT_EQ(row.firstMinute, expectedFirst) << "the rows cover every minute once";
        // The verdict comes back in code page 437 and is converted, since the table above is
        // UTF-8.
        for (int minute : {row.firstMinute, row.lastMinute})
            EXPECT_EQ(cp437ToUtf8Glyphs(practiceVerdict(minute)), row.verdict) << minute;
        expectedFirst = row.lastMinute + 1;
    }
}

TEST_F(ExitReportTest, SavesShowsTheReportAndKeysSeventyThree) {
    settings.practiceSeconds = 600;
    settings.speedCpm = 60;
    // The dot unit is derived from the speed, so it must be recomputed after the change: speed 60
    // gives 100, the unit that keyedMorse(100) is given below.
    recomputeDotUnit();
    EXPECT_EQ(run([] { exitReport(); }), 0);
    EXPECT_TRUE(fileExists("vidarivo.par"));
    EXPECT_EQ(screenText(1), "73 de QX0TRM...");
    EXPECT_EQ(screenText(2), "");
    EXPECT_EQ(screenText(3), "You have learnd 10 minutes effectiv!");
    EXPECT_EQ(screenText(4), "Nochmal so lange heute und du hast optimal geübt!");
    EXPECT_EQ(keyedMorse(100), "--... ...--");
    EXPECT_EQ(m.currentTone(), 0);
    // Measured from the last tone event, this is the pause of two seconds between the end of the
    // keying and the end of the program.
    EXPECT_EQ(m.nowMs() - m.tones().back().timeMs, 2000);
}
