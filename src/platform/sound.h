// The tone generator and the blocking millisecond wait. The machine renders the tone itself,
// so a tone change lands on an exact sample and delayMs() is paced by the sound clock.
#pragma once

#include <cstdint>

void sound(int hz);
void noSound();  // every tone, the side tone too
// The tone of the hand key while the keyer decodes it: on a sound card it sounds at once,
// ahead of what the program's timeline still holds to play.
void sideTone(int hz);
void delayMs(int ms);
// Whether delays take the time they name; not when the sound is rendered flat out.
bool soundInRealTime();
// When the next sound rendered will be heard, on the monotonic clock.
std::int64_t soundPositionMicroseconds();
