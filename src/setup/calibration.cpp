/*
 * Works out settings.timingFactor from a wait timed against the clock, and runs a fixed-speed
 * keying test. Calibration goes from the warning screen through measureWait and factorFor to
 * adjustTimingFactor, where the user has the last word; the dot unit is recomputed after that, so
 * it follows the final factor. Both entry points write straight into settings, and both end with
 * an empty window and lastKey set to space.
 */
#include "setup/calibration.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/menu.h"
#include "base/program_state.h"
#include "base/screen_frame.h"
#include "base/settings.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/models/cp437.h"
#include "platform/nearest.h"
#include "platform/sound.h"
#include "platform/text_console.h"
#include "progress/history.h"
#include "sending/copy_sheets.h"
#include "setup/setup_screen.h"

namespace {

constexpr int settleMs = 1000;
constexpr int measuredWaitMs = 5000;
constexpr int messagePauseMs = 5000;
constexpr int warningColor = 14;  // yellow
// A 5000 ms wait that takes 5 s of the clock (500 hundredths) gives 29700 / 500 = 59.4,
// i.e. the factor 5900; the factor is that quotient, rounded, in hundreds.
constexpr double factorHundredthsProduct = 29700.0;
constexpr int factorStep = 100;
constexpr std::int16_t fallbackFactor = 5900;
constexpr std::int32_t hundredthsPerDay = 24 * 360000;

constexpr int parisSpeedCpm = 60;
constexpr int parisLetterSpace = 3;
constexpr int parisWords = 12;

std::string repeated(const std::string& glyph, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += glyph;
    return s;
}

// Clock hundredths that pass during the measured wait. A measurement across midnight would
// come out negative; the day is added back so it counts like any other.
std::int32_t measureWait() {
    const std::int32_t start = hundredthsSinceMidnight(timeOfDay());
    delayMs(measuredWaitMs);
    // Started 200 hundredths before midnight, at 8639800, and ended at 300, the difference is
    // -8639500; adding 8640000 gives 500.
    std::int32_t passed = hundredthsSinceMidnight(timeOfDay()) - start;
    if (passed < 0) passed += hundredthsPerDay;
    return passed;
}

// A very short measurement (below 91 hundredths) gives a factor beyond 16 bits; it is held
// within the adjustment screen's limits from the start.
std::int16_t factorFor(std::int32_t passedHundredths) {
    // The argument must not be 0, a case calibrateTimingFactor handles itself. Rounding comes
    // before the multiplication, so an unclamped result is a whole number of hundreds: 450
    // hundredths give 66 and so 6600.
    const int factor = nearest(factorHundredthsProduct / passedHundredths) * factorStep;
    return static_cast<std::int16_t>(std::clamp(factor, minTimingFactor, maxTimingFactor));
}

void drawMeasuringScreen() {
    clearWindow();
    setTextColor(warningColor + blinkColor);
    writeAt(23, 2, "!!!   Automatic CPU-speed setting   !!!");
    writeAt(23, 3, repeated("═"_cp, 39));
    writeAt(23, 10, "═════════ DON'T PRESS ANY KEY ═════════"_cp);
}

void drawAdjustmentScreen() {
    clearWindow();
    writeLineAt(27, 2, "!!!  A T T E N T I O N  !!!");
    writeLineAt(27, 3, repeated("═"_cp, 27));
    writeLineAt(3, 4, "The CPU-Speed is now setting!!! Normaly you don't must change ");
    writeLineAt(3, 5, "this factor! The normaly setting of this factor is 6000!");
    writeLineAt(3, 6, "It's posible that the factor higher on high speed CPU or lower");
    writeLineAt(3, 7, "on a slow CPU!!!");
    writeLineAt(3, 8, "Speed 60 (12 WPM) and space 3 is the \"PARIS\" setting!");
    writeLineAt(10, 10, "The new factor: " + std::to_string(settings.timingFactor) + " ");
    writeLineAt(10, 12, "Change it with \" + - \" !");
    writeLineAt(10, 15, "Esc");
}

void adjustTimingFactor() {
    for (;;) {
        drawAdjustmentScreen();
        const KeyPress key = readMenuKey(KeyWait::key);
        // Stepping in int lets a value pass a limit for a moment and be clamped before it is
        // narrowed to 16 bits.
        int factor = settings.timingFactor;
        if (!key.extended && key.code == '+') factor += factorStep;
        if (!key.extended && key.code == '-') factor -= factorStep;
        settings.timingFactor =
            static_cast<std::int16_t>(std::clamp(factor, minTimingFactor, maxTimingFactor));
        // The factor is already stored here, so Esc accepts it just as Enter does; neither undoes
        // the steps.
        if (!key.extended && (key.code == keyEsc || key.code == keyEnter)) return;
    }
}

}  // namespace

void calibrateTimingFactor() {
    drawMeasuringScreen();
    delayMs(settleMs);
    const std::int32_t passed = measureWait();
    // Ends the blinking yellow of the measuring screen before either the message or the adjustment
    // screen is written.
    setTextColor(settings.textColor);
    // A clock that did not move leaves nothing to divide by; 5900 is the factor an exact
    // five-second result would give.
    if (passed == 0) {
        writeLineAt(10, 10, "Automatische Faktorberechnung nicht möglich!!!"_cp);
        delayMs(messagePauseMs);
        settings.timingFactor = fallbackFactor;
    } else {
        settings.timingFactor = factorFor(passed);
    }
    adjustTimingFactor();
    recomputeDotUnit();
    clearWindow();
    lastKey = keySpace;
}

void parisTest() {
    clearWindow();
    settings.speedCpm = parisSpeedCpm;
    settings.letterSpace = parisLetterSpace;
    recomputeDotUnit();
    drawScreenFrame();
    hiddenText = false;
    fileStatus = 0;
    clearTextBuffer();
    std::string paris = "PARIS";
    // One word is there already, so eleven more make twelve: 60 letters and 11 spaces, 71
    // characters on one line.
    for (int i = 1; i < parisWords; ++i) paris += " PARIS";
    textBuffer[1] = paris;
    beginExercise(ExerciseKind::parisTest);
    textCopySheet();
    clearWindow();
    lastKey = keySpace;
}
