// Keys the text buffer as Morse while the keyed line grows on screen.
#pragma once

void sendText();
