// Dots, dashes and gaps as tones. Every element ends in one dot unit of the silent-running
// tone, never with the tone off. Settings are read at every call.
#pragma once

#include <string_view>

constexpr int silentToneHz = 25000;

int dotToneMs();   // round(dotUnit / 100 * dotWeight)
int dashToneMs();  // round(3 * dotUnit / 100 * dashWeight)

void keyDot();
void keyDash();
void keyCode(std::string_view entry);  // '-' a dash, anything else a dot; no gap after
void letterGap();
void wordGap();
void sendPreamble();   // V V V, KA
void sendEndSignal();  // three units, then AR
