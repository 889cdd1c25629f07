/*
 * Drives the iambic keyer with scripted paddle holds and compares the elements it sends, with
 * their start and end times, in modes A and B. The fixture steps the keyer once a millisecond on
 * the machine's clock, collects its key-down and key-up edges and pairs them into elements. The
 * last test steps the keyer by hand with a long pause between two calls, to show that edge times
 * come from the keyer's own schedule. Times are microseconds in the keyer and milliseconds in the
 * tables.
 */
#include "keyer/iambic_keyer.h"

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/sound.h"
#include "support/program_fixture.h"

namespace {

constexpr std::int64_t unitMs = 60;
constexpr std::int64_t usPerMs = 1000;

struct PaddleHold {
    bool dash;
    std::int64_t fromMs, toMs;  // [from, to)
};

// An element whose key-up has not come keeps an endMs of -1 and so matches no expected element.
struct Element {
    char kind;  // '.' or '-'
    std::int64_t startMs, endMs;
    bool operator==(const Element&) const = default;
};

// Lets gtest print elements readably when a comparison fails. It stands in the namespace of
// Element so that the lookup by argument type finds it.
std::ostream& operator<<(std::ostream& os, const Element& e) {
    return os << e.kind << e.startMs << ".." << e.endMs;
}

class IambicKeyerTest : public ProgramTest {
  protected:
    // Samples the paddles once a millisecond on the machine's clock, as the keyer run does,
    // and pairs the edges into elements.
    std::vector<Element> key(IambicMode mode, const std::vector<PaddleHold>& holds) {
        IambicKeyer keyer = makeIambicKeyer(mode, unitMs * usPerMs);
        std::vector<KeyerEdge> edges;
        const std::int64_t startUs = monotonicMicroseconds();
        // Two seconds go well past the last expected end at 660 ms, so a surplus element would
        // show up as a mismatch.
        for (int ms = 0; ms < 2000; ++ms) {
            const std::int64_t nowMs = (monotonicMicroseconds() - startUs) / usPerMs;
            // Starts with both paddles open at each sample; a paddle closes if at least one of its
            // holds covers this moment.
            Paddles p;
            for (const PaddleHold& h : holds)
                if (nowMs >= h.fromMs && nowMs < h.toMs) (h.dash ? p.dash : p.dot) = true;
            stepIambicKeyer(keyer, p, monotonicMicroseconds(), edges);
            delayMs(1);
        }
        std::vector<Element> elements;
        for (const KeyerEdge& e : edges) {
            const std::int64_t atMs = (e.timeUs - startUs) / usPerMs;
            if (e.down) {
                elements.push_back({e.dash ? '-' : '.', atMs, -1});
            } else if (!elements.empty()) {
                // The key-up edge must name the same kind of element as the key-down before it.
                EXPECT_EQ(elements.back().kind, e.dash ? '-' : '.');
                elements.back().endMs = atMs;
            }
        }
        return elements;
    }
};

// Names for the first field of PaddleHold, so that the cases read as paddles.
constexpr bool dot = false;
constexpr bool dash = true;

TEST_F(IambicKeyerTest, ElementsAndTheirTimesFollowThePaddlesInBothModes) {
    struct Case {
        const char* name;
        std::vector<PaddleHold> holds;
        std::vector<Element> modeA, modeB;
    };
    // With a unit of 60 ms a dot lasts 60, a dash 180 and the gap after either 60. Held dots
    // therefore start 120 ms apart and held dashes 240 ms apart.
    const std::vector<Element> dotOnly = {{'.', 0, 60}};
    const std::vector<Element> dashOnly = {{'-', 0, 180}};
    const std::vector<Element> threeDots = {{'.', 0, 60}, {'.', 120, 180}, {'.', 240, 300}};
    const std::vector<Element> threeDashes = {{'-', 0, 180}, {'-', 240, 420}, {'-', 480, 660}};
    const std::vector<Element> dotDash = {{'.', 0, 60}, {'-', 120, 300}};
    // The modes differ only after a squeeze. Let go at 400 ms, during the dot from 360 to 420,
    // mode A finishes that dot and stops, while mode B adds the opposite element, a dash from 480
    // to 660. Let go at 330, in the gap after the dash, mode B still adds a dot at 360. When both
    // paddles close in the same sample, the dot goes first.
    const Case cases[] = {
        {"single dot", {{dot, 0, 30}}, dotOnly, dotOnly},
        {"single dash", {{dash, 0, 30}}, dashOnly, dashOnly},
        {"held dot paddle", {{dot, 0, 300}}, threeDots, threeDots},
        {"held dash paddle", {{dash, 0, 500}}, threeDashes, threeDashes},
        {"dash tapped during a dot is remembered",
         {{dot, 0, 30}, {dash, 30, 50}},
         dotDash,
         dotDash},
        {"squeeze from the dot paddle, let go during a dot",
         {{dot, 0, 400}, {dash, 20, 400}},
         {{'.', 0, 60}, {'-', 120, 300}, {'.', 360, 420}},
         {{'.', 0, 60}, {'-', 120, 300}, {'.', 360, 420}, {'-', 480, 660}}},
        {"squeeze from the dash paddle, let go during a dash",
         {{dash, 0, 400}, {dot, 20, 400}},
         {{'-', 0, 180}, {'.', 240, 300}, {'-', 360, 540}},
         {{'-', 0, 180}, {'.', 240, 300}, {'-', 360, 540}, {'.', 600, 660}}},
        {"both paddles at once, let go during a dash",
         {{dot, 0, 200}, {dash, 0, 200}},
         dotDash,
         {{'.', 0, 60}, {'-', 120, 300}, {'.', 360, 420}}},
        {"squeeze let go during a gap",
         {{dot, 0, 330}, {dash, 20, 330}},
         dotDash,
         {{'.', 0, 60}, {'-', 120, 300}, {'.', 360, 420}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(key(IambicMode::a, c.holds), c.modeA) << "mode A";
        EXPECT_EQ(key(IambicMode::b, c.holds), c.modeB) << "mode B";
    }
}

TEST(IambicKeyer, ALateStepKeepsTheElementsOnTheirOwnTimes) {
    // One step long after a dot began: the dot ends and the held dot repeats on time.
    IambicKeyer keyer = makeIambicKeyer(IambicMode::a, 60'000);
    std::vector<KeyerEdge> edges;
    stepIambicKeyer(keyer, {true, false}, 0, edges);
    // This single call has to catch up on 250 ms and adds four edges, stamped with the times they
    // were due and not with the time of the call.
    stepIambicKeyer(keyer, {true, false}, 250'000, edges);
    const std::vector<KeyerEdge> expected = {{0, true, false},
                                             {60'000, false, false},
                                             {120'000, true, false},
                                             {180'000, false, false},
                                             {240'000, true, false}};
    EXPECT_EQ(edges, expected);
    // The third dot began at 240 ms and would end at 300, after the last step, so the key is still
    // down.
    EXPECT_TRUE(iambicKeyDown(keyer));
}

}  // namespace
