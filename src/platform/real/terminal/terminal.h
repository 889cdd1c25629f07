// The terminal through ncursesw: shows the console grid, turns key and mouse reports into what
// the PC keyboard and mouse driver delivered.
#pragma once

#include <cstdint>

#include "platform/machine.h"
#include "platform/models/console_model.h"

// Sets the locale (a UTF-8 one), starts curses in raw mode with keypad, mouse and colours.
// Returns false when the terminal cannot be used (see terminalProblem).
bool openTerminal();
// Gives the terminal back (endwin); safe to call more than once.
void closeTerminal();

// Draws the grid when it changed since the last call or the terminal was resized. A terminal
// smaller than 80 x 25 shows a request to enlarge it; this waits until it is large enough
// (keys typed meanwhile stay queued).
void presentScreen(const ConsoleModel& model);

// Takes every waiting key and mouse report; when none is waiting, waits up to waitMs for one
// or for alsoWakeFd (when not -1) to become readable.
void readTerminalInput(int waitMs, int alsoWakeFd = -1);
bool terminalKeyWaiting();
int takeTerminalKey();  // the oldest queued code; call only when one is waiting
// When the oldest queued code was read from the terminal (now when none waits).
std::int64_t terminalKeyArrivalNs();
int terminalMousePresses();
MouseState terminalMouseState();

// True once the terminal has gone away (hang-up or a read error on standard input).
bool terminalGone();

// Prints the rows of the grid that hold text as UTF-8 lines on standard output (after
// closeTerminal, so the last screen stays readable on the normal screen).
void printScreenRows(const ConsoleModel& model);
