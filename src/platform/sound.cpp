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
void delayMs(int ms) {
    machine().present(screen());
    if (ms > 0) machine().delay(ms);
}
void delayExactMs(double ms) {
    machine().present(screen());
    if (ms > 0) machine().delayExact(ms);
}
