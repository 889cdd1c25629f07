// Changes the colours of the status line or of the work window, with a sample grid and, for a
// hard-to-read pair, a sample page whose "N" undoes the change.
#pragma once

void runColourSetup();
