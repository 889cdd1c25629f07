// The hand-key receiver: reads Morse from a key's ups and downs and their times. It tells
// every key-down period by the six keyer windows, ends a character and a word by the pause
// that follows, and with automatic speed on moves the windows after the student's keying.
// It draws nothing and needs no machine: the keyer screen, a paddle keyer, a fist report and
// the benchmarks all feed it the same way. Characters are read by the Morse table, which
// must have been built (buildMorseTable).
//
// Times are milliseconds on any clock that does not run backwards within a run (a clock of
// the time of day wraps at midnight: a period across it is ignored). The windows count whole
// hundredths of that clock.
#pragma once

#include <cstdint>
#include <optional>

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

    // The receiver's own state.
    ReceivedPattern pattern;  // of the character being keyed
    bool keyDown = false;
    std::int32_t downStart = 0;     // hundredths
    std::int32_t lastEdge = 0;      // the last sample down, release or end of a character
    std::int32_t lastRelease = -1;  // none yet
    bool wordEnded = true;          // no character since the last word space
    ElementStats stats;
};

Receiver startReceiver(const KeyerWindows& windows, bool autoSpeed);

// The key's state at a time: call it at every sample of the key (or at every edge and often
// enough between for characters and words to end on time).
Reception receiveKey(Receiver& receiver, bool down, std::int64_t ms);

// How long nothing has been waiting to be read at a time: from the end of the last character
// once its word has ended, else 0.
std::int64_t receiverIdleMs(const Receiver& receiver, std::int64_t ms);
