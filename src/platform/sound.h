// The tone generator and the blocking millisecond wait. The machine renders the tone itself,
// so a tone change lands on an exact sample and delayMs() is paced by the sound clock.
#pragma once

void sound(int hz);
void noSound();
void delayMs(int ms);
