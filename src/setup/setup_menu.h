// The setup menu: every setting, the timing calibration and the PARIS test.
#pragma once

void runSetupMenu();
