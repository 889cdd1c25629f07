// The tone generator and the blocking millisecond wait. The machine renders the tone itself,
// so a tone change lands on an exact sample and delayMs() is paced by the sound clock.
#pragma once

void sound(int hz);
void noSound();  // every tone, the side tone too
// The tone of the hand key while the keyer decodes it: on a sound card it sounds at once,
// ahead of what the program's timeline still holds to play.
void sideTone(int hz);
void delayMs(int ms);
// A wait of a fraction of a millisecond too: a run of them keeps to their sum, to the sample.
void delayExactMs(double ms);
