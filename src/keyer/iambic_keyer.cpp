#include "keyer/iambic_keyer.h"

namespace {

constexpr int dashUnits = 3;

bool held(Paddles p, bool dash) {
    return dash ? p.dash : p.dot;
}

void startElement(IambicKeyer& k, bool dash, Paddles p, std::int64_t atUs,
                  std::vector<KeyerEdge>& edges) {
    k.phase = KeyerPhase::element;
    k.dash = dash;
    k.phaseEndUs = atUs + (dash ? dashUnits : 1) * k.unitUs;
    k.oppositeRemembered = false;
    k.oppositeWasUp = !held(p, !dash);
    edges.push_back({atUs, true, dash});
}

// While an element and its gap run: mode B takes the opposite paddle whenever it is down,
// mode A only once it was up first (a squeeze held through the element is not a fresh press).
void notePaddles(IambicKeyer& k, Paddles p) {
    const bool opposite = held(p, !k.dash);
    if (!opposite) {
        k.oppositeWasUp = true;
        return;
    }
    if (k.mode == IambicMode::b || k.oppositeWasUp) k.oppositeRemembered = true;
}

// At the end of a gap: the opposite element when remembered or held, else the same one while
// its paddle is held, else the keyer falls idle.
void endGap(IambicKeyer& k, Paddles p, std::vector<KeyerEdge>& edges) {
    const std::int64_t at = k.phaseEndUs;
    if (k.oppositeRemembered || held(p, !k.dash)) {
        startElement(k, !k.dash, p, at, edges);
    } else if (held(p, k.dash)) {
        startElement(k, k.dash, p, at, edges);
    } else {
        k.phase = KeyerPhase::idle;
    }
}

}  // namespace

IambicKeyer makeIambicKeyer(IambicMode mode, std::int64_t unitUs) {
    IambicKeyer k;
    k.mode = mode;
    k.unitUs = unitUs > 0 ? unitUs : 1;
    return k;
}

void stepIambicKeyer(IambicKeyer& k, Paddles p, std::int64_t nowUs, std::vector<KeyerEdge>& edges) {
    if (k.phase == KeyerPhase::idle) {
        // Both paddles at once from rest: the dot first.
        if (p.dot || p.dash) startElement(k, !p.dot, p, nowUs, edges);
        return;
    }
    notePaddles(k, p);
    while (k.phase != KeyerPhase::idle && nowUs >= k.phaseEndUs) {
        if (k.phase == KeyerPhase::element) {
            edges.push_back({k.phaseEndUs, false, k.dash});
            k.phase = KeyerPhase::gap;
            k.phaseEndUs += k.unitUs;
        } else {
            endGap(k, p, edges);
        }
    }
}

bool iambicKeyDown(const IambicKeyer& k) {
    return k.phase == KeyerPhase::element;
}
