// The student's key as the receiver reads it, for every exercise that listens to the key: the
// straight key, or the paddles through the iambic keyer, with the side tone following what is
// keyed. Sampled once a millisecond by the caller while the key is at work; between, the caller
// waits for the key to move (waitForKeyInput).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "keyer/iambic_keyer.h"
#include "keyer/receiver.h"

struct KeyInput {
    Receiver receiver;
    bool toneOn = false;
    bool paddles = false;
    IambicKeyer keyer;
    std::vector<KeyerEdge> edges;    // the keyer's edges of one sample
    std::int64_t clockOffsetUs = 0;  // the receiver's clock minus the keyer's
    bool clockOffsetSet = false;
};

// From the settings and the key type: the keyer windows (fixed to the keyer's speed for
// paddles); opens the key port and shows why it has no device, if so.
KeyInput startKeyInput();
void stopKeyInput();  // closes the key port, hides the mouse, ends the tone

// The receiver's clock: the time of day to the millisecond.
std::int64_t keyInputMs();

// One sample at now: every reception goes to read, in order; the middle button's state is
// left in keyerStop.
void sampleKeyInput(KeyInput& input, std::int64_t now,
                    const std::function<void(const Reception&)>& read);

// Between two samples: a millisecond while the key is down, a contact settles, the paddle
// keyer runs or the port cannot wake the wait (a printer port that answers; a serial port
// whose modem lines the machine does not watch). Otherwise until the key or the terminal
// moves, the receiver's next due time, or dueMs (the caller's own, -1 for none), whichever
// comes first; in steps of a few milliseconds while a serial line has not yet shown that its
// changes wake the wait.
void waitForKeyInput(const KeyInput& input, std::int64_t now, std::int64_t dueMs);
