/*
 * Saves the settings, shows how long the user has practised with a remark to match, sounds a
 * farewell and ends the program. Saving comes first, so it is done before the slow keying and the
 * closing pause. The seconds in settings go through practiceMinutes, and its result picks the text
 * in practiceVerdict.
 */
#include "shell/exit_report.h"

#include "base/settings.h"
#include "morse/keying.h"
#include "platform/models/cp437.h"
#include "platform/nearest.h"
#include "platform/program_exit.h"
#include "platform/sound.h"
#include "platform/text_console.h"
#include "storage/exercise_settings_file.h"
#include "storage/parameter_file.h"

namespace {

struct Verdict {
    int fromMinutes;   // the verdict holds from here up to the next one
    const char* text;  // UTF-8
};

// Must start at 0 and stay in ascending order, because the search keeps the last row that fits.
// Gaps belong to the row before them, and the last row has no upper end.
constexpr Verdict verdicts[] = {
    {0, "Na, wie gefällt dir dieses Programm? Gedacht ist es zum Morsen lernen!"},
    {1, "Na, nicht gerade berühmt was du heute geleistet hast."},
    {2, "Läuft heute wohl nicht so?"},
    {3, "War das schon alles für heute?"},
    {4, "Für eine Pause ist es schon noch zu früh."},
    {5, "So, wenn dein Aufwärmtraining nun fertig ist, kannst du ja jetzt anfangen!!!"},
    {6, "Etwas länger sollte man schon üben."},
    {7, "Keine Lust mehr??"},
    {8, "Hast wohl den falschen Knopf erwischt! Der war nähmlich zum Aussteigen."},
    {9, "Lief doch prima! Und um besser zu werden starten wir das Prg gleich wieder!"},
    {10, "Nochmal so lange heute und du hast optimal geübt!"},
    {12, "Na ja, etwas mehr Durchhaltevermögen hätte ich schon erwartet!"},
    {13, "Einmal gehts heute noch und du kommst bei der Prüfung sicher durch."},
    {14, "Für eine kleine Pause ist es gerade recht!"},
    {15, "Nicht schlecht! ...wenn du jeden Tag 2 mal so lange übst!"},
    {16, "Willst du bei der Prüfung nicht versagen, mußt du dich heute noch mal plagen!"},
    {18, "Heute gings wohl prima! Üb heute gleich nochmal!"},
    {20, "Und morgen geht's wieder mit dem selben fleiße an die selbe..."},
    {21, "Nur die Besten kommen durch! Übe jeden Tag so weiter und du gehörst dazu!"},
    {23, "Ohne Fleiß kein .--. .-. . .. ... !"},
    {25, "Also für heute hast du schon  fast  genug geübt!"},
    {28, "So machst du's richtig! Weiter so!"},
    {31, "Lange durchgehalten! Aber du solltest die Übungen auf 3*10 min aufteilen!"},
    {35, "Man übst du lange! Hast du morgen schon deine Prüfung?"},
    {38, "Dein Kopf muß ja schon rauchen vor lauter üben!"},
    {41, "Ich hoffe du hörst das gepipse nicht im Schlaf!"},
    {51, "Also wenn du heute noch nicht genug hast, dann übe weiter..."},
    {61, "Alles was recht ist, aber man kann alles übertreiben!"},
    {71, "Das glaubt dir keiner, daß du so lange geübt hast! Ich auch nicht!"},
};

constexpr int closingPauseMs = 2000;

void keySeventyThree() {
    keyDash();
    keyDash();
    keyDot();
    keyDot();
    keyDot();
    // Separates 7 (two dashes, three dots) from 3 (three dots, two dashes); without the gap they
    // would run together as one sign.
    delayUnits(3);
    keyDot();
    keyDot();
    keyDot();
    keyDash();
    keyDash();
}

}  // namespace

int practiceMinutes(int practiceSeconds) {
    // Dividing by 60.0 keeps the fraction for rounding: 100 seconds are 1.67 and give 2, where
    // whole-number division would give 1.
    const int minutes = nearest(practiceSeconds / 60.0);
    return minutes < 0 ? 0 : minutes;
}

std::string practiceVerdict(int minutes) {
    const char* text = verdicts[0].text;
    for (const Verdict& v : verdicts) {
        // No break: for 11 minutes the rows from 0 to 10 each replace the text, 12 does not fit,
        // and the remark for 10 remains.
        if (minutes >= v.fromMinutes) text = v.text;
    }
    // If the conversion fails, the UTF-8 text is returned as it stands rather than nothing.
    return utf8ToCp437(text).value_or(text);
}

void exitReport() {
    saveParameters();
    saveExerciseSettings();
    setWindow(1, 1, screenColumns, screenRows);
    clearWindow();
    const int minutes = practiceMinutes(settings.practiceSeconds);
    writeAt(1, 1, "73 de QX0TRM...");
    writeAt(1, 3, "You have learnd " + std::to_string(minutes) + " minutes effectiv!");
    writeAt(1, 4, practiceVerdict(minutes));
    keySeventyThree();
    noSound();
    delayMs(closingPauseMs);
    exitProgram(0);
}
