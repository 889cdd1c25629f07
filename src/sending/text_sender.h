// Keys the text buffer as Morse while the keyed line grows on screen.
#pragma once

#include <string>

#include "platform/keyboard.h"

void sendText();

// A typed copy: the text buffer is keyed as sendText keys it, but nothing of it is shown and
// every key the student types goes to the receiver, those still waiting at the end too; Esc
// alone stops the sending (it is then left in lastKey). No speed report, prompt or history
// line follows: the copy's grade has them. The practice seconds grow as for every sending.
struct TypedCopySending {
    std::string keyed;  // the positions keyed, as sent: capitals, spaces where the text had them
    int seconds = 1;
};
using TypedKeyReceiver = void (*)(KeyPress key);
TypedCopySending sendForTypedCopy(TypedKeyReceiver receiver);
