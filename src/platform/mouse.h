// The mouse as the PC mouse driver reported it. No driver: no presses, no button down.
#pragma once

#include "platform/machine.h"

int mousePressCount();  // left-button presses since the last call
MouseState mouseState();
void showMousePointer();
void hideMousePointer();
