// The keyer menu: timing windows, port, options and the decoding run.
#pragma once

void keyerMenu();
