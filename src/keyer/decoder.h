// The hand-key decoder: samples the key every millisecond, times every key-down period with
// the time-of-day clock (hundredths), classifies it by the six keyer windows, ends characters
// and words by the pause that follows, and shows the decoded text. KA..AR (or SK) is timed.
#pragma once

#include <cstdint>
#include <string>

enum class KeyElement { dot, dash, invalid, ignored };

// Durations of the classified elements since the last speed adaptation, hundredths.
struct ElementStats {
    int dotSum = 0, dotCount = 0;
    int dashSum = 0, dashCount = 0;
    int invalidSum = 0, invalidCount = 0;
};

// A key-down period of the given hundredths by the keyer windows of the settings.
KeyElement classifyElement(int durationHundredths);
// Every ninth classified element: new windows from the mean element unit (the dot minimum
// stays), the statistics start again and the keyer status line is refreshed. Returns whether
// the windows were rewritten.
bool adaptKeyerTiming(ElementStats& stats);

void runKeyerDecoding();
