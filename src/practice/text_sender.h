// Keys the text buffer as Morse while the keyed line grows on screen.
#pragma once

// The code the sender keys for a character: a-z as A-Z, and a character outside 30..154 or
// without a Morse code as the space (32).
int sendableCode(unsigned char character);

void sendText();
