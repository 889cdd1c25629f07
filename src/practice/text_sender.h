// Keys the text buffer as Morse while the keyed line grows on screen.
#pragma once

// The code the sender keys for a character: a-z as A-Z, and a character outside 30..154 or
// without a Morse code as the space (32).
int sendableCode(unsigned char character);

void sendText();

// Characters per minute and words per minute (the unrounded figure divided by 5), as the
// speed report shows them.
struct SendingSpeed {
    int cpm = 0;
    int wpm = 0;
};
SendingSpeed sendingSpeed(long long characters, long long seconds);
