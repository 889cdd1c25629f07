/*
 * Passes tone, wait and band calls on to the current machine.
 */
#include "platform/sound.h"

#include "platform/machine.h"
#include "platform/text_console.h"

void sound(int hz) {
    machine().setTone(hz);
}
void noSound() {
    machine().setTone(0);
}
void sideTone(int hz) {
    machine().setSideTone(hz);
}
bool soundInRealTime() {
    return machine().timelineInRealTime();
}
void delayMs(int ms) {
    // The screen is handed over before the wait, so that output is presented first, and also when
    // ms is 0 or less and no wait follows.
    machine().present(screen());
    if (ms > 0) machine().delay(ms);
}
void delayExactMs(double ms) {
    machine().present(screen());
    if (ms > 0) machine().delayExact(ms);
}

std::int64_t soundPositionMicroseconds() {
    return machine().soundPositionUs();
}

void startBand(const BandConditions& band) {
    machine().startBand(band);
}
void stopBand() {
    machine().stopBand();
}
