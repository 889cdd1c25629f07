// The page a test and the modem-line stand-in (modem_line_stand_in.cpp, preloaded into the
// program) share through a mapped file: the line's inputs as the test sets them, the outputs
// as the program set them, how the line's driver answers a wait for a change, and for each
// change when it was made, when a wait for it returned and when the program's first read of the
// lines returned it.
// Everything in it is a lock-free atomic, so both processes may touch it at any time.
#pragma once

#include <atomic>
#include <cstdint>

// How the stand-in's driver answers TIOCMIWAIT.
enum class ModemLineWait : std::uint32_t {
    watched,      // returns at a change of a watched input, or EINTR at a signal
    unsupported,  // fails with EINVAL, as some USB adapters' drivers do
    neverEnds,    // accepts the wait but misses every change: only a signal ends it
};

inline constexpr std::uint32_t modemLineChangeSlots = 4096;  // changes kept, by number

struct ModemLineChange {
    std::atomic<std::int64_t> madeNs{0};  // CLOCK_MONOTONIC when the test made it
    std::atomic<std::int64_t> seenNs{0};  // when a read of the lines first returned it; 0: none
    std::atomic<std::int64_t> wokeNs{0};  // when a driver's wait first returned for it; 0: none
    std::atomic<std::int32_t> inputs{0};  // the inputs it set (TIOCM bits)
};

struct ModemLinePanel {
    // The change number in the high half, the inputs it set in the low half: read together.
    std::atomic<std::uint64_t> state{0};
    // Bumped after each change, the word a waiting driver sleeps on (a futex).
    std::atomic<std::uint32_t> generation{0};
    std::atomic<ModemLineWait> wait{ModemLineWait::watched};
    std::atomic<std::int32_t> outputs{0};  // DTR, RTS as the program set them
    ModemLineChange changes[modemLineChangeSlots];
};

static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
static_assert(std::atomic<std::int64_t>::is_always_lock_free);
static_assert(std::atomic<ModemLineWait>::is_always_lock_free);

inline constexpr int modemLineStateShift = 32;

inline std::uint32_t modemLineChangeNumber(std::uint64_t state) {
    return static_cast<std::uint32_t>(state >> modemLineStateShift);
}

inline int modemLineInputs(std::uint64_t state) {
    return static_cast<int>(state & 0xFFFFFFFFu);
}

inline ModemLineChange& modemLineChange(ModemLinePanel& panel, std::uint32_t number) {
    return panel.changes[number % modemLineChangeSlots];
}
