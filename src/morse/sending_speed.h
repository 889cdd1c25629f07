// The one speed rule: characters per minute and words per minute of a sending or a keying.
#pragma once

// Characters per minute and words per minute (the unrounded figure divided by 5), as the
// speed report shows them.
struct SendingSpeed {
    int cpm = 0;
    int wpm = 0;
};
SendingSpeed sendingSpeed(long long characters, long long seconds);
