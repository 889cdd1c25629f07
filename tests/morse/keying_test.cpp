/*
 * Checks the timing of keyed Morse elements, gaps and signals on the test machine's virtual clock.
 * The keying calls advance that clock and record a tone event when a tone starts and when it falls
 * silent, so a test compares the event list and the elapsed time with sums of dot units. The
 * lengths come from the shared settings; after a change of speed the dot unit has to be computed
 * again before anything is keyed.
 */
#include "morse/keying.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "base/settings.h"
#include "morse/morse_table.h"
#include "support/program_fixture.h"

class KeyingTest : public ProgramTest {
  protected:
    // The dot lasts 6000 / cpm ms, 100 ms at 60; without the recompute the old length would stay
    // in use.
    void setSpeed(int cpm) {
        settings.speedCpm = static_cast<std::int16_t>(cpm);
        recomputeDotUnit();
    }
    // The timeline as (time, Hz) from the first event, times relative to it.
    std::vector<ToneEvent> relativeTones() const {
        std::vector<ToneEvent> out;
        // front() is read inside the loop only, so an empty timeline gives an empty result.
        for (const ToneEvent& e : m.tones())
            out.push_back({e.timeMs - m.tones().front().timeMs, e.hz});
        return out;
    }
};

// Each element brings its own gap of one unit. The letter gap therefore adds 2 units to make 3,
// and the word gap adds 4 more to make 7: at speed 60, 100 + 200 + 400 ms.
TEST_F(KeyingTest, WorkedTimingTable) {
    const struct {
        int speed, dot, dash, gap, letter, word;
    } table[] = {
        {60, 100, 300, 100, 200, 400}, {75, 80, 240, 80, 160, 320}, {100, 60, 180, 60, 120, 240}};
    for (const auto& row : table) {
        // Only the tones are cleared; the clock runs on, so the expected times are counted from
        // t0.
        m.clearTones();
        setSpeed(row.speed);
        const std::int64_t t0 = m.nowMs();
        keyDot();
        keyDash();
        const std::int64_t t1 = m.nowMs();
        letterGap();
        const std::int64_t t2 = m.nowMs();
        wordGap();
        // Four events for two elements: the pause after the dash is silence that goes on and makes
        // no event, but it counts in the time checked below.
        const std::vector<ToneEvent> expected = {{t0, 800},
                                                 {t0 + row.dot, silentToneHz},
                                                 {t0 + row.dot + row.gap, 800},
                                                 {t0 + row.dot + row.gap + row.dash, silentToneHz}};
        EXPECT_EQ(m.tones(), expected) << "speed " << row.speed;
        EXPECT_EQ(t1 - t0, row.dot + row.dash + 2 * row.gap);
        EXPECT_EQ(t2 - t1, row.letter);
        EXPECT_EQ(m.nowMs() - t2, row.word);
    }
}

// Ten times PARIS (500 units) at speeds whose unit is no whole millisecond lasts the exact
// sum, 500 * 6000 / cpm ms, to within the test clock's millisecond (a whole-ms unit of 21 ms
// at 290 cpm would add 155 ms).
TEST_F(KeyingTest, TenParisLastTheExactUnitsSum) {
    const struct {
        int speed;
        double ms;
    } table[] = {{290, 10344.83}, {175, 17142.86}, {110, 27272.73}, {13, 230769.23}, {300, 10000}};
    for (const auto& row : table) {
        setSpeed(row.speed);
        const std::int64_t t0 = m.nowMs();
        for (int word = 0; word < 10; ++word) {
            for (char c : std::string_view("PARIS")) {
                keyCode(lookupCode(static_cast<unsigned char>(c)));
                // The last letter gets its letter gap too, and the word gap comes on top, which
                // makes PARIS 50 units.
                letterGap();
            }
            wordGap();
        }
        // At 13 cpm the unit is 461.54 ms; fractions must be carried from one step to the next to
        // stay within 1 ms over 500 units.
        EXPECT_NEAR(m.nowMs() - t0, row.ms, 1.0) << "speed " << row.speed;
    }
}

// The weight is a percentage of three units: 150 makes 300 ms into 450, 50 makes it 150.
TEST_F(KeyingTest, DashWeight) {
    setSpeed(60);
    for (auto [weight, ms] : {std::pair{150, 450}, std::pair{50, 150}, std::pair{100, 300}}) {
        settings.dashWeight = static_cast<std::int16_t>(weight);
        EXPECT_DOUBLE_EQ(dashToneMs(), ms) << weight;
    }
    settings.dashWeight = 150;
    m.clearTones();
    keyDash();
    EXPECT_EQ(relativeTones(), (std::vector<ToneEvent>{{0, 800}, {450, silentToneHz}}));
    // 450 ms of tone and 100 ms of pause: the weight does not change the gap.
    EXPECT_EQ(m.nowMs() - m.tones().front().timeMs, 550);
}

TEST_F(KeyingTest, SmallestLetterSpaceAndEmptyEntry) {
    setSpeed(60);
    settings.letterSpace = 2;
    // With letterSpace 2 the letter gap adds one unit (100 ms) to the element's own, and the word
    // gap shrinks to 200 ms from the 400 of the table.
    const std::int64_t t0 = m.nowMs();
    letterGap();
    EXPECT_EQ(m.nowMs() - t0, 100);
    wordGap();
    EXPECT_EQ(m.nowMs() - t0, 300);
    // An empty pattern takes no time and sounds no tone.
    keyCode("");
    EXPECT_EQ(m.nowMs() - t0, 300);
    EXPECT_TRUE(m.tones().empty());
}

TEST_F(KeyingTest, PreambleIsThreeVAndKaAtLetterSpacing) {
    setSpeed(60);
    sendPreamble();
    std::vector<ToneEvent> expected;
    std::int64_t t = 0;
    auto element = [&](int tone) {
        expected.push_back({t, 800});
        expected.push_back({t + tone, silentToneHz});
        t += tone + 100;
    };
    for (int v = 0; v < 3; ++v) {
        for (int tone : {100, 100, 100, 300}) element(tone);
        // The letter gap after each V, on top of the 100 ms its last element already brought.
        t += 200;
    }
    // One more letter gap sets KA apart: 100 + 200 + 200 = 500 ms of silence before it.
    t += 200;
    for (int tone : {300, 100, 300, 100, 300}) element(tone);
    t += 400;
    EXPECT_EQ(relativeTones(), expected);
    // Holds because the clock starts at 0 and the first tone comes without delay.
    EXPECT_EQ(m.nowMs(), t);
}

TEST_F(KeyingTest, EndSignalWaitsThreeUnitsThenKeysAr) {
    setSpeed(75);
    sendEndSignal();
    std::vector<ToneEvent> expected;
    // Three units of 80 ms before the first tone; here the times are absolute.
    std::int64_t t = 240;
    for (int tone : {80, 240, 80, 240, 80}) {
        expected.push_back({t, 800});
        expected.push_back({t + tone, silentToneHz});
        t += tone + 80;
    }
    EXPECT_EQ(m.tones(), expected);
    EXPECT_EQ(m.nowMs(), t);
}

TEST_F(KeyingTest, ToneChangeBetweenElementsTakesEffectOnTheNext) {
    setSpeed(60);
    keyDot();
    settings.toneHz = 600;
    keyDot();
    // Each dot makes two events, on and off, so index 2 is the start of the second dot.
    EXPECT_EQ(m.tones()[2].hz, 600);
}
