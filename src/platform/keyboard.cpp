/*
 * Passes key input to the current machine and builds whole-key reads, discarding and echoed line
 * input on readKey(). Calls that check, read or wait for input present the screen first, so text
 * written just before is visible while the program waits.
 */
#include "platform/keyboard.h"

#include "platform/machine.h"
#include "platform/text_console.h"

bool keyAvailable() {
    machine().present(screen());
    return machine().keyAvailable();
}

int readKey() {
    machine().present(screen());
    return machine().readKey();
}

KeyPress readKeyPress() {
    const int key = readKey();
    if (key != keyExtended) return {key, false};
    return {readKey(), true};
}

bool isLetterKey(KeyPress key, char capital) {
    return !key.extended && upperCase(key.code) == capital;
}

void discardWaitingKeys() {
    while (keyAvailable()) readKey();
}

void discardOneKey() {
    if (!keyAvailable()) return;
    // F1 arrives as 0, 59; taking only the 0 would leave 59 to be read as an ordinary ';'.
    if (readKey() == keyExtended) readKey();
}

void disableCtrlBreak() {
    machine().disableCtrlBreak();
}

std::string readLine(std::size_t maxLength) {
    std::string line;
    for (;;) {
        const int key = readKey();
        if (key == keyEnter) break;
        if (key == keyExtended) {
            readKey();
        } else if (key == keyBackspace) {
            if (!line.empty()) {
                line.pop_back();
                // The first backspace moves onto the character, the blank overwrites it, and the
                // second moves back there.
                writeText("\b \b");
            }
        } else if (key >= 32 && line.size() < maxLength) {
            line.push_back(static_cast<char>(key));
            writeText(std::string(1, static_cast<char>(key)));
        }
    }
    writeLine();
    return line;
}

int upperCase(int key) {
    return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
}

std::int64_t keyArrivalMicroseconds() {
    return machine().keyArrivalUs();
}

void waitForInput(int ms) {
    machine().present(screen());
    machine().waitForInput(ms);
}

KeyLineWake keyLineWake() {
    return machine().keyLineWake();
}
