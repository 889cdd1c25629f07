#include "setup/setup_screen.h"

#include "platform/console.h"
#include "platform/keyboard.h"
#include "shell/console.h"
#include "shell/program_state.h"

void writeLineAt(int x, int y, std::string_view cp437) {
    gotoXY(x, y);
    writeLine(cp437);
}

int readChoiceKey() {
    waitForKey();
    lastKey = readKey();
    if (lastKey != keyExtended) return lastKey;
    lastKey = readKey();
    return keyExtended;
}
