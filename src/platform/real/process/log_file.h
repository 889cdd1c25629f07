// Library messages (PortAudio, ALSA) would spoil the curses screen: while the program runs,
// standard error goes to zam-morse.log (of the last run) under $XDG_STATE_HOME/zam-morse or
// ~/.local/state/zam-morse.
#pragma once

#include <string>

void redirectErrorsToLog();
void restoreErrors();
