#include <set>
#include <string>
#include <vector>

#include "base/exercise_settings.h"
#include "base/program_state.h"
#include "base/settings.h"
#include "keyer/decoder.h"
#include "keyer/iambic_keyer.h"
#include "keyer/key_input.h"
#include "keyer/keyer_screen.h"
#include "morse/keying.h"
#include "platform/models/pc_serial_registers.h"
#include "platform/ports.h"
#include "support/emulated_uart.h"
#include "support/program_fixture.h"

namespace {

constexpr int unitMs = 60;

// A paddle held over [from, to) ms after the start of the keying.
struct Hold {
    bool dash;
    std::int64_t fromMs, toMs;
};

// "CQ" with squeezes: C as dash-first squeeze (mode A lets go during the last dot, mode B
// during the second dash and its extra dot ends the letter); Q as held dash, a dot tapped
// during the second dash and a dash tapped during that dot.
std::vector<Hold> cqHolds(IambicMode mode) {
    const std::int64_t cRelease = mode == IambicMode::a ? 620 : 400;
    const std::int64_t q = 900;  // C ends at 660: a letter pause of 4 units, a word is 5
    return {{true, 0, cRelease},
            {false, 20, cRelease},
            {true, q, q + 450},
            {false, q + 300, q + 320},
            {true, q + 500, q + 560}};
}

class PaddleKeyingTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        settings.speedCpm = 100;  // 20 WPM: a unit of 60 ms
        settings.dotUnit = dotUnitFor(settings.speedCpm);
        ASSERT_EQ(settings.dotUnit, unitMs);
        settings.keyerPort = 1;
        m.timeLimitMs = 60 * 1000;
    }

    enum class Wiring { com, lpt, mouse };

    void wire(Wiring wiring, const std::vector<Hold>& holds, std::int64_t startMs) {
        bus.key = {};
        bus.dashPaddle = {};
        const int port = wiring == Wiring::lpt ? lpt1KeyerPort : 1;
        settings.keyerPort = static_cast<std::int16_t>(port);
        bus.key.keyerPort = port;
        bus.dashPaddle.keyerPort = port;
        if (wiring != Wiring::mouse) {
            for (const Hold& h : holds)
                (h.dash ? bus.dashPaddle : bus.key).press(startMs + h.fromMs, h.toMs - h.fromMs);
            return;
        }
        std::set<std::int64_t> edges;
        for (const Hold& h : holds) edges.insert({h.fromMs, h.toMs});
        for (std::int64_t at : edges) {
            int buttons = 0;
            for (const Hold& h : holds)
                if (at >= h.fromMs && at < h.toMs)
                    buttons |= h.dash ? mouseRightButton : mouseLeftButton;
            m.mouseAt(startMs + at, buttons, 40, 12);
        }
    }

    // One run keyed from a whole second on; returns what was decoded.
    std::string keyRun(int keyType, Wiring wiring, const std::vector<Hold>& holds) {
        exerciseSettings.keyType = keyType;
        receivedText.clear();
        const std::int64_t start = (m.nowMs() / 1000 + 2) * 1000;
        wire(wiring, holds, start);
        drawKeyerScreen();
        m.clearTones();
        m.typeKeys("x", start + 3000);
        runKeyerDecoding();
        return receivedText.str();
    }

    EmulatedPortBus bus{m};
};

TEST_F(PaddleKeyingTest, CqFromThePaddlesOnEveryInputInBothModes) {
    const struct {
        const char* name;
        Wiring wiring;
    } inputs[] = {{"serial DSR and CTS", Wiring::com},
                  {"printer acknowledge and select", Wiring::lpt},
                  {"left and right mouse buttons", Wiring::mouse}};
    for (const auto& input : inputs) {
        for (int keyType : {keyTypeIambicA, keyTypeIambicB}) {
            SCOPED_TRACE(std::string(input.name) + ", " + keyTypeName(keyType));
            const IambicMode mode = keyType == keyTypeIambicA ? IambicMode::a : IambicMode::b;
            EXPECT_EQ(keyRun(keyType, input.wiring, cqHolds(mode)), "CQ ");
            // The side tone is the keyer's elements to the millisecond.
            std::string heard;
            for (const ToneSegment& s : m.toneSegments()) {
                if (s.hz == settings.toneHz) {
                    EXPECT_TRUE(s.lengthMs == unitMs || s.lengthMs == 3 * unitMs) << s.lengthMs;
                    heard += s.lengthMs == unitMs ? '.' : '-';
                } else if (s.hz == silentToneHz && s.lengthMs < 2 * unitMs) {
                    EXPECT_EQ(s.lengthMs, unitMs);
                }
            }
            EXPECT_EQ(heard, "-.-.--.-");
        }
    }
}

TEST_F(PaddleKeyingTest, TheReceiverReadsTheKeyersElementsAtTheirExactLengths) {
    // A squeeze from a time of day off the hundredth steps: the marks and gaps the receiver
    // reads are the keyer's, not the steps of its clock.
    exerciseSettings.keyType = keyTypeIambicB;
    m.setTimeOfDay(12, 0, 0, 0);
    const std::int64_t start = m.nowMs() + 1003;
    wire(Wiring::mouse, {{false, 0, 1000}, {true, 0, 1000}}, start);
    KeyInput input = startKeyInput();
    std::vector<int> marks, gaps;
    while (m.nowMs() < start + 1500) {
        sampleKeyInput(input, keyInputMs(), [&](const Reception& r) {
            if (r.mark) marks.push_back(r.mark->ms);
            if (r.gap) gaps.push_back(r.gap->ms);
        });
        delayMs(1);
    }
    stopKeyInput();
    ASSERT_EQ(marks.size(), 7u);  // . - . - . - and mode B's one dot more
    for (std::size_t i = 0; i < marks.size(); ++i)
        EXPECT_EQ(marks[i], i % 2 == 0 ? unitMs : 3 * unitMs) << i;
    for (int gap : gaps) EXPECT_EQ(gap, unitMs);
}

TEST_F(PaddleKeyingTest, TheStraightKeyIgnoresTheDashLineAndTheBottomRowNamesThePaddles) {
    // A straight key: the dash contact and the right button key nothing.
    EXPECT_EQ(keyRun(keyTypeStraight, Wiring::com, {{true, 0, 100}}), "");
    EXPECT_EQ(keyRun(keyTypeStraight, Wiring::mouse, {{true, 0, 100}}), "");
    EXPECT_EQ(trimRight(screenRow(25)), "VERSION 3.60E");

    exerciseSettings.keyType = keyTypeIambicB;
    settings.keyerPort = 1;
    drawKeyerScreen();
    EXPECT_EQ(trimRight(screenRow(25)), "VERSION 3.60E Paddles iambic B, 20 WPM");
    exerciseSettings.keyType = keyTypeIambicA;
    settings.keyerPort = lpt2KeyerPort;
    drawKeyerScreen();
    EXPECT_EQ(trimRight(screenRow(25)),
              "VERSION 3.60E Paddles iambic A, 20 WPM: dot pin 10, dash pin 13, ground 25");
    // A port without a device: why, in the pins' place.
    showKeyPortHint("/dev/parport1: no such device");
    EXPECT_EQ(trimRight(screenRow(25)),
              "VERSION 3.60E Paddles iambic A, 20 WPM /dev/parport1: no such device");
}

}  // namespace
