/*
 * Keys Morse by switching the tone frequency and waiting out lengths derived from the dot unit;
 * since an element brings its own closing unit of silence, the gap functions add only the rest.
 */
#include "morse/keying.h"

#include "base/settings.h"
#include "morse/morse_table.h"
#include "platform/sound.h"

namespace {

void keyElement(double toneMs) {
    sound(settings.toneHz);
    delayExactMs(toneMs);
    sound(silentToneHz);
    delayExactMs(exactDotUnitMs);
}

}  // namespace

void delayUnits(int units) {
    delayExactMs(units * exactDotUnitMs);
}

double dotToneMs() {
    return exactDotUnitMs / 100.0 * settings.dotWeight;
}

double dashToneMs() {
    // With a unit of 60 ms and a weight of 50 the dash sounds for 90 ms; the silence after it
    // stays 60 ms.
    return (3.0 * exactDotUnitMs) / 100.0 * settings.dashWeight;
}

void keyDot() {
    keyElement(dotToneMs());
}

void keyDash() {
    keyElement(dashToneMs());
}

void keyCode(std::string_view entry) {
    for (char element : entry) {
        if (element == '-') {
            keyDash();
        } else {
            keyDot();
        }
    }
}

void letterGap() {
    // One unit less, because the last element already ended in one: letterSpace 3 adds 2 units.
    delayUnits(settings.letterSpace - 1);
}

void wordGap() {
    delayUnits(2 * (settings.letterSpace - 1));
}

void sendPreamble() {
    for (int i = 0; i < 3; ++i) {
        keyCode(lookupCode('V'));
        letterGap();
    }
    letterGap();
    keyCode(lookupCode('>'));
    letterGap();
    letterGap();
}

void sendEndSignal() {
    delayUnits(3);
    keyDot();
    keyDash();
    keyDot();
    keyDash();
    keyDot();
}
