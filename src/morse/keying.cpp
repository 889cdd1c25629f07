#include "morse/keying.h"

#include "base/settings.h"
#include "morse/morse_table.h"
#include "platform/nearest.h"
#include "platform/sound.h"

namespace {

void keyElement(int toneMs) {
    sound(settings.toneHz);
    delayMs(toneMs);
    sound(silentToneHz);
    delayMs(settings.dotUnit);
}

}  // namespace

int dotToneMs() {
    return nearest(settings.dotUnit / 100.0 * settings.dotWeight);
}

int dashToneMs() {
    return nearest((3.0 * settings.dotUnit) / 100.0 * settings.dashWeight);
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
    delayMs((settings.letterSpace - 1) * settings.dotUnit);
}

void wordGap() {
    delayMs(2 * (settings.letterSpace - 1) * settings.dotUnit);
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
    delayMs(3 * settings.dotUnit);
    keyDot();
    keyDash();
    keyDot();
    keyDash();
    keyDot();
}
