// The hand-key decoder: samples the key every millisecond, times every key-down period with
// the time-of-day clock (hundredths), classifies it by the six keyer windows, ends characters
// and words by the pause that follows, and shows the decoded text. KA..AR (or SK) is timed.
#pragma once

#include <cstdint>
#include <string>

enum class KeyElement { dot, dash, invalid, ignored };

// A key-down period of the given hundredths by the keyer windows of the settings.
KeyElement classifyElement(int durationHundredths);

void runKeyerDecoding();
