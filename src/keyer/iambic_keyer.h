// The iambic keyer: the two paddles in, the elements it makes out. Dots and dashes are 1 and 3
// units long with a 1-unit gap after each; the opposite paddle is remembered while an element
// and its gap run, and a squeeze (both paddles) alternates. When a squeeze is let go during an
// element, mode B sends one opposite element more, mode A stops after the element.
//
//              paddle down                     element's time is up
//     idle  ---------------->  element  ----------------------------->  gap
//      ^                          ^                                      |
//      |    nothing down,         |   the remembered or held opposite    |
//      +--- nothing remembered ---+---- paddle, else the same one held --+
//
// The keyer is pure: every step is given the paddles and the time, and an element ends and
// the next one starts at their own exact times, whenever the step that notices them comes.
#pragma once

#include <cstdint>
#include <vector>

enum class IambicMode { a, b };

struct Paddles {
    bool dot = false;
    bool dash = false;
};

// The key going down (an element starts) or up (it ends), at its own time.
struct KeyerEdge {
    std::int64_t timeUs = 0;
    bool down = false;
    bool dash = false;  // the element's kind
    bool operator==(const KeyerEdge&) const = default;
};

enum class KeyerPhase { idle, element, gap };

struct IambicKeyer {
    IambicMode mode = IambicMode::b;
    std::int64_t unitUs = 0;
    KeyerPhase phase = KeyerPhase::idle;
    bool dash = false;            // the element sending, or the one whose gap runs
    std::int64_t phaseEndUs = 0;  // when the element or its gap ends
    bool oppositeRemembered = false;
    // Mode A remembers only a fresh press: the opposite paddle was up since the element began.
    bool oppositeWasUp = false;
};

IambicKeyer makeIambicKeyer(IambicMode mode, std::int64_t unitUs);
// Brings the keyer up to nowUs with the paddles as they are now; the edges that fell due are
// appended in order, each at its own time.
void stepIambicKeyer(IambicKeyer& keyer, Paddles paddles, std::int64_t nowUs,
                     std::vector<KeyerEdge>& edges);
bool iambicKeyDown(const IambicKeyer& keyer);
