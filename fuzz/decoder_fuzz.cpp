// Any keying on the hand key, with any keyer windows a damaged parameter file may hold: the
// decoder never crashes, keeps its received text within bounds and ends when a key arrives.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "base/program_state.h"
#include "base/settings.h"
#include "fuzz_machine.h"
#include "keyer/decoder.h"
#include "keyer/keyer_screen.h"
#include "qso/qso_generator.h"

namespace {

// Head of the input: the keyer windows, the port, the flags, the time of day; then the
// keying as pairs of (key down, key up) bytes.
struct KeyerSetup {
    std::int16_t windows[6];
    std::uint8_t port;
    std::uint8_t flags;
    std::uint8_t nearMidnight;
};

struct Edge {
    std::int64_t fromMs;
    bool down;
};

constexpr std::size_t longestKeying = 400;  // pairs; keeps one input's run short
constexpr std::int64_t midnightMs = 24LL * 3600 * 1000;

std::int64_t downMs(std::uint8_t b) {
    return 2 * b;
}
std::int64_t upMs(std::uint8_t b) {
    return b * b / 8;  // fine steps for gaps, up to 8 s for the partner's turn
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    KeyerSetup setup{};
    if (size < sizeof setup) return 0;
    std::memcpy(&setup, data, sizeof setup);
    data += sizeof setup;
    size -= sizeof setup;

    std::vector<Edge> edges;
    std::int64_t t = 0;
    for (std::size_t i = 0; i + 1 < size && edges.size() < 2 * longestKeying; i += 2) {
        edges.push_back({t, true});
        t += downMs(data[i]);
        edges.push_back({t, false});
        t += upMs(data[i + 1]);
    }
    try {
        const InTemporaryDirectory inTemporaryDirectory;  // a run's end writes the history
        FuzzMachine& fm = fuzzMachine();
        fm.reset(" ");
        // The key ends the run; if the partner's reply took it, the student would press
        // another, so a run going on a while later is no hang.
        fm.keysFromMs = t + 1000;
        fm.stopAtMs = fm.keysFromMs + 60000;
        if (setup.nearMidnight & 1) fm.clock.startOfDayMs = midnightMs - 3000;
        fm.keyDownAt = [&edges](std::int64_t now) {
            const auto after =
                std::upper_bound(edges.begin(), edges.end(), now,
                                 [](std::int64_t ms, const Edge& e) { return ms < e.fromMs; });
            return after != edges.begin() && std::prev(after)->down;
        };
        std::int16_t* windows[] = {&settings.keyerDotMin,    &settings.keyerDotMax,
                                   &settings.keyerDashMin,   &settings.keyerDashMax,
                                   &settings.keyerLetterGap, &settings.keyerWordGap};
        for (int i = 0; i < 6; ++i) {
            if (setup.flags & 0x80) *windows[i] = setup.windows[i];
        }
        settings.keyerPort = static_cast<std::int16_t>(setup.port % 8);
        settings.keyerAutoSpeed = setup.flags & 1;
        settings.keyerDoubleScreen = setup.flags & 2;
        settings.keyerQsoMode = setup.flags & 4;
        qsoStage = stageWaitingForCall;
        drawKeyerScreen();
        runKeyerDecoding();
        FUZZ_CHECK(receivedText.size() <= receivedText.maxLength);
    } catch (const FuzzStop&) {
    }
    return 0;
}
