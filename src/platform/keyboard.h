// Keys as the PC delivered them: CP437 codes, extended keys as 0 followed by the scan code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/machine.h"

constexpr int keyEnter = 13;
constexpr int keyEsc = 27;
constexpr int keyBackspace = 8;
constexpr int keySpace = 32;
constexpr int keyExtended = 0;

// Scan codes (second code of an extended key).
constexpr int scanF1 = 59, scanF2 = 60, scanF3 = 61, scanF4 = 62, scanF5 = 63;
constexpr int scanF6 = 64, scanF7 = 65, scanF8 = 66, scanF9 = 67, scanF10 = 68;
constexpr int scanAltF1 = 104, scanAltF2 = 105, scanAltF9 = 112;
constexpr int scanHome = 71, scanUp = 72, scanPgUp = 73, scanLeft = 75, scanRight = 77;
constexpr int scanEnd = 79, scanDown = 80, scanPgDn = 81;

bool keyAvailable();
int readKey();
// One key read whole: an ordinary key's code, or an extended key's scan code.
struct KeyPress {
    int code = 0;
    bool extended = false;
};
KeyPress readKeyPress();
// Whether the key is the ordinary letter, small or capital (an extended key never is).
bool isLetterKey(KeyPress key, char capital);
void discardWaitingKeys();  // reads every waiting key
void discardOneKey();       // reads one key if one is waiting (an extended key whole)
void disableCtrlBreak();

// Line input with echo in the current colours, at most maxLength characters; Enter ends it.
std::string readLine(std::size_t maxLength = 255);

int upperCase(int key);  // a..z to A..Z, every other code unchanged

// Waits up to ms for input (see Machine::waitForInput): a key, the mouse, the key lines.
void waitForInput(int ms);
KeyLineWake keyLineWake();  // whether a serial key's modem lines end that wait too

// When the key readKey() returns next came in, on the monotonic clock (now when none waits).
std::int64_t keyArrivalMicroseconds();
