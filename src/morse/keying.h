// Dots, dashes and gaps as tones. Every element ends in one dot unit of the silent-running
// tone, never with the tone off. Settings are read at every call; the lengths are the exact
// dot unit's, kept to the sample, not whole milliseconds.
#pragma once

#include <string_view>

constexpr int silentToneHz = 25000;

double dotToneMs();   // dot unit / 100 * dotWeight
double dashToneMs();  // 3 * dot unit / 100 * dashWeight

void keyDot();
void keyDash();
void keyCode(std::string_view entry);  // '-' a dash, anything else a dot; no gap after
void delayUnits(int units);            // silence of whole dot units
void letterGap();
void wordGap();
void sendPreamble();   // V V V, KA
void sendEndSignal();  // three units, then AR
