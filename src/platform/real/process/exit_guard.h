// The terminal and the serial lines are given back on every way out. Hang-up and termination
// signals are noted and acted on by the machine at its next call (the program is never cut off
// inside curses); crashes restore the terminal and the serial lines at once with plain system
// calls, then die of the same signal.
#pragma once

// Saves the terminal's modes (call before curses starts) and installs the handlers.
void installExitGuards();
bool exitSignalPending();
int pendingExitSignal();  // 0 when none
// Ends the process by the signal's default action (after the caller cleaned up).
[[noreturn]] void dieOfSignal(int signalNumber);
