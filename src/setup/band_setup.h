// The band conditions' screen of the setup menu: noise, fading, static crashes and a second
// station, each changed with its key.
#pragma once

#include <string>

// The setup menu's row for them, the same width whatever the values.
std::string bandSetupRow();
void bandSetup();
