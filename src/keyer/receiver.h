// The hand-key receiver: reads Morse from a key's ups and downs and their times. It tells
// every key-down period by the six keyer windows, ends a character and a word by the pause
// that follows, and with automatic speed on moves the windows after the student's keying.
// It draws nothing and needs no machine: the keyer screen, a paddle keyer, a fist report and
// the benchmarks all feed it the same way. Characters are read by the Morse table, which
// must have been built (buildMorseTable).
//
// Times are milliseconds on any clock that does not run backwards within a run (a clock of
// the time of day wraps at midnight: a period across it is ignored). The windows count
// hundredths of that clock: a period is the difference of its readings in hundredths. A press or a
// release shorter than a few milliseconds is the contact bouncing: it makes no element and no gap.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "keyer/keyer_windows.h"
#include "keyer/speed_adaptation.h"
#include "platform/bounded_string.h"

// Dots '.', dashes '-' and '*' for a period in no window, as keyed.
using ReceivedPattern = BoundedString<255>;

// A key-up period, by what it ended: an element of the same character, a character, a word.
enum class KeySpace { element, letter, word };

struct KeyMark {
    int ms;  // how long the key was down
    KeyElement element;
};

struct KeyGap {
    int ms;  // how long the key was up, from the last release
    KeySpace space;
};

struct ReceivedCharacter {
    char decoded;  // undecodedCharacter when no character has the pattern
    ReceivedPattern pattern;
    // The windows moved while the character was keyed and read some of its elements anew.
    bool corrected = false;
};

// What one look at the key brought; several of these may come at once, in this order.
struct Reception {
    bool wordSpace = false;                      // the word ended: one space
    std::optional<ReceivedCharacter> character;  // the pause ended a character
    std::optional<KeyGap> gap;                   // the key went down after this gap
    std::optional<KeyMark> mark;                 // the key went up after this period
    bool windowsChanged = false;                 // automatic speed moved the windows
};

struct Receiver {
    KeyerWindows windows;
    bool autoSpeed = false;

    // The receiver's own state (ms).
    ReceivedPattern pattern;  // of the character being keyed, as each element was read
    std::vector<int> marks;   // its key-down periods (hundredths), read again when it ends
    bool keyDown = false;
    std::int64_t downStart = 0;
    std::int64_t lastEdge = 0;      // the last look with the key down, release or character end
    std::int64_t lastRelease = -1;  // none yet
    bool wordEnded = true;          // no character since the last word space
    // The contact: its last state and since when; where it left the key's state, since when.
    bool contactDown = false;
    std::int64_t contactSince = 0;
    std::int64_t leftSince = -1;  // -1: the contact is where the key is
    ElementStats stats;
};

Receiver startReceiver(const KeyerWindows& windows, bool autoSpeed);

// The key's state at a time: call it at every sample of the key (or at every edge and often
// enough between for characters and words to end on time, and edges to be taken).
Reception receiveKey(Receiver& receiver, bool down, std::int64_t ms);

// When a look at the key next brings something while the key stays as it is: a moved contact
// settles, a pause ends a character or a word. -1 when nothing waits on time (the key is down,
// or everything keyed has been read).
std::int64_t receiverDueMs(const Receiver& receiver);

// How long nothing has been waiting to be read at a time: from the end of the last character
// once its word has ended, else 0.
std::int64_t receiverIdleMs(const Receiver& receiver, std::int64_t ms);
