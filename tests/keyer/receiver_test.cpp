#include "keyer/receiver.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "morse/morse_table.h"

namespace {

constexpr KeyerWindows defaultWindows{0, 11, 12, 32, 18, 33};

struct Heard {
    std::string text;  // characters and word spaces
    std::vector<ReceivedCharacter> characters;
    std::vector<KeyMark> marks;
    std::vector<KeyGap> gaps;
};

// The key down over each [from, to) ms, looked at every millisecond until `endMs`.
Heard receive(Receiver& rx, const std::vector<std::pair<int, int>>& downs, int endMs) {
    Heard heard;
    for (int t = 0; t <= endMs; ++t) {
        bool down = false;
        for (const auto& [from, to] : downs) down = down || (t >= from && t < to);
        const Reception r = receiveKey(rx, down, t);
        if (r.wordSpace) heard.text += ' ';
        if (r.character) {
            heard.text += r.character->decoded;
            heard.characters.push_back(*r.character);
        }
        if (r.mark) heard.marks.push_back(*r.mark);
        if (r.gap) heard.gaps.push_back(*r.gap);
    }
    return heard;
}

class ReceiverTest : public ::testing::Test {
  protected:
    void SetUp() override { buildMorseTable(); }
    Receiver rx = startReceiver(defaultWindows, false);
};

TEST_F(ReceiverTest, AContactThatBouncesMakesNoElementNorGapButAFourMillisecondPressIsADot) {
    // A dash with the contact opening for 1, 2 and 3 ms, then blips of 1-3 ms in the pause.
    const Heard bounced = receive(rx,
                                  {{1000, 1100},
                                   {1101, 1180},
                                   {1183, 1300},
                                   {1500, 1501},
                                   {1600, 1603},
                                   {1700, 1702},
                                   {3000, 3004}},
                                  4000);
    EXPECT_EQ(bounced.text, "T E ");
    ASSERT_EQ(bounced.marks.size(), 2u);
    EXPECT_EQ(bounced.marks[0].ms, 300);
    EXPECT_EQ(bounced.marks[0].element, KeyElement::dash);
    EXPECT_EQ(bounced.marks[1].element, KeyElement::dot);
}

TEST_F(ReceiverTest, EveryPeriodIsReportedWithWhatItWasTakenFor) {
    // E, a letter space, E, a word space, T: dots of 100 ms, a dash of 300.
    const Heard heard = receive(rx, {{1000, 1100}, {1400, 1500}, {2500, 2800}}, 4000);
    EXPECT_EQ(heard.text, "EE T ");
    ASSERT_EQ(heard.gaps.size(), 2u);
    EXPECT_EQ(heard.gaps[0].ms, 300);
    EXPECT_EQ(heard.gaps[0].space, KeySpace::letter);
    EXPECT_EQ(heard.gaps[1].ms, 1000);
    EXPECT_EQ(heard.gaps[1].space, KeySpace::word);
    ASSERT_EQ(heard.marks.size(), 3u);
    EXPECT_EQ(heard.marks[2].ms, 300);
    EXPECT_EQ(heard.marks[2].element, KeyElement::dash);
}

TEST_F(ReceiverTest, ACharacterKeyedBeforeTheWindowsMovedIsReadAgainAndMarkedCorrected) {
    // C at 8 WPM from the default windows: its dashes read invalid and its dots as dashes
    // until the third element moves the windows; the character is read by the new ones.
    rx = startReceiver(defaultWindows, true);
    const Heard heard = receive(rx, {{1000, 1450}, {1600, 1750}, {1900, 2350}, {2500, 2650}}, 3500);
    ASSERT_EQ(heard.characters.size(), 1u);
    EXPECT_EQ(heard.characters[0].decoded, 'C');
    EXPECT_EQ(heard.characters[0].pattern.str(), "-.-.");
    EXPECT_TRUE(heard.characters[0].corrected);
    EXPECT_EQ(heard.marks[0].element, KeyElement::invalid);
    EXPECT_NE(rx.windows, defaultWindows);
}

}  // namespace
