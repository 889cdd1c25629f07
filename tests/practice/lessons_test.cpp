/*
 * Runs the lesson menu on scripted keys and checks the screens it draws, the character pool it
 * sends from and the strength and primary characters typed into it. Keys and captures carry times
 * on the same clock: a capture at the time of a key shows the screen before that key takes effect.
 * Tests that loop over cases call startFresh each time, because the menu leaves its results in
 * global state that the next case would inherit.
 */
#include "practice/lessons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "support/sending_support.h"

namespace {
// The menu throws one waiting key away on entry: scripts start after it. Steps of a dialogue
// lie far apart in time, so that no scripted key is seen during a sending.
constexpr std::int64_t step(int n) {
    // The LL suffix makes the product 64 bits wide, so later steps cannot overflow an int.
    return n * 10'000'000LL;
}
const char* const lessonBarTop =
    "────SPEED────╥─────TONE─────╥─────SPACE─────╥───No. OF CHAR──╥───ZIF──╥──5'er─";
const char* const lessonBarKeys =
    " F1 - │ F2 + ║  F3 - │ F4 + ║  F5 - │ F6 +  ║   F7 - │ F8 +  ║   F9   ║   F10";
}  // namespace

class LessonsTest : public PracticeTest {
  protected:
    void startFresh() override {
        PracticeTest::startFresh();
        // A known count: a completed sending is expected to leave sentChars at exactly 30.
        settings.groupCharCount = 30;
    }
    // Collects each character of the text buffer once, in order of first appearance and without
    // spaces. The buffer's lines are numbered from 1.
    std::string charactersOfText() const {
        std::string chars;
        for (int i = 1; i <= textBufferLines; ++i)
            for (char c : textBuffer[i].str())
                if (c != ' ' && chars.find(c) == std::string::npos) chars.push_back(c);
        return chars;
    }
};

TEST_F(LessonsTest, MenuScreenWithTheNewCharacters) {
    m.pressKey(keyEsc, 1000);
    captureAt({1000});
    run([] { runLessonMenu(1); });
    // Stops the test before captured[0] is touched if no screen was caught.
    ASSERT_EQ(captured.size(), 1u);
    const std::vector<std::string>& s = captured[0];
    EXPECT_EQ(s[4], at(29, "┌─────────────────────┐"));
    EXPECT_EQ(s[5], at(29, "│   L E S S O N   1   │"));
    EXPECT_EQ(s[6], at(29, "└─────────────────────┘"));
    EXPECT_EQ(s[9], at(10, "1. only the  n e w  characters"));
    EXPECT_EQ(s[10], at(10, "2. or  a l l  characters witch you have learn?"));
    EXPECT_EQ(s[12], at(10, "P. Primar characters : \"ANRGW\""));
    EXPECT_EQ(s[13], at(10, "W. Strenght          : \"5\""));
    EXPECT_EQ(s[15], at(10, "Esc"));
    EXPECT_EQ(s[17], at(31, "The new characters:"));
    const char* const codes[] = {"A : .-", "N : -.", "R : .-.", "G : --.", "W : .--"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s[18 + i], at(35, codes[i])) << "row " << 17 + i;
    EXPECT_EQ(s[24], lessonBarTop);
    EXPECT_EQ(s[25], lessonBarKeys);
    EXPECT_EQ(screenText(25), "VERSION 3.60E");  // Esc: a fresh frame
}

TEST_F(LessonsTest, CharacterWithoutCodeIsListedBlank) {
    // "#" has no Morse code: its row must still appear, with nothing after the colon.
    lessonTable[7] = "E#";
    m.pressKey(keyEsc, 1000);
    captureAt({1000});
    run([] { runLessonMenu(7); });
    EXPECT_EQ(captured[0][18], at(35, "E : ."));
    EXPECT_EQ(captured[0][19], at(35, "# :"));
}

TEST_F(LessonsTest, ChoicesOneAndTwo) {
    // Choice 1 takes only the lesson's own characters. Choice 2 joins the sets from lesson 1
    // onwards, so the pool for lesson 8 begins with the same ANRGW.
    const struct {
        int lesson;
        char choice;
        const char* pool;
        int headingColumn;
        const char* heading;
    } cases[] = {
        {1, '1', "ANRGW", 26, "With the characters \"ANRGW\""},
        {8, '2', "ANRGWUDVBLFZCQYPXESTOKIMHJ64275", 19,
         "With all characters witch you have learnd"},
    };
    for (const auto& c : cases) {
        startFresh();
        m.pressKey(c.choice, 1000);
        m.typeKeys("x", step(1));
        m.pressKey(keyEsc, step(2));
        captureAnnouncements();
        run([&] { runLessonMenu(c.lesson); });
        EXPECT_EQ(charPool.str(), c.pool);
        // Checks one direction only: nothing outside the pool may be sent, but a text of 30
        // characters need not use the whole pool.
        for (char ch : charactersOfText())
            EXPECT_NE(std::string(c.pool).find(ch), std::string::npos) << ch;
        ASSERT_EQ(announcements.size(), 1u);
        EXPECT_EQ(announcements[0][7], at(33, "L E S S O N  " + std::to_string(c.lesson)));
        EXPECT_EQ(announcements[0][9], at(c.headingColumn, c.heading));
        EXPECT_EQ(announcements[0][13], at(33, "Are you ready ???"));
        EXPECT_EQ(sentChars, 30);
        // Sending must leave the default strength of 5 untouched.
        EXPECT_EQ(primaryStrength, 5);
    }
}

TEST_F(LessonsTest, EmptyLessonSendsNothing) {
    m.pressKey('1', 1000);
    m.pressKey(keyEsc, 2000);
    // Lesson 7 has no characters by default, so choice 1 finds an empty pool and must return to
    // the menu without a tone; the Esc then leaves it.
    run([] { runLessonMenu(7); });
    EXPECT_EQ(charPool.str(), "");
    EXPECT_TRUE(toneLengths().empty());
}

TEST_F(LessonsTest, StrengthInput) {
    // "-3" and Enter; then "12" and Esc restores -3; then "3-" is no number: 0.
    m.typeKeys("W-3\r", 1000);
    m.typeKeys("w12\x1b", 2000);
    // The 4 opens the strength input just as W does; the "3-" that follows is typed into it.
    m.typeKeys("4", 3000);
    m.typeKeys("3-", 3500);
    m.pressKey(keyEnter, 3600);
    m.pressKey(keyEsc, 5000);
    // The four pictures show, in order, the -3 accepted, the -3 kept after Esc, the input line
    // holding "3-" before Enter, and the resulting 0.
    captureAt({2000, 3000, 3600, 5000});
    run([] { runLessonMenu(5); });
    ASSERT_EQ(captured.size(), 4u);
    EXPECT_EQ(captured[0][13], at(10, "W. Strenght          : \"-3\""));
    EXPECT_EQ(captured[1][13], at(10, "W. Strenght          : \"-3\""));
    EXPECT_EQ(captured[2][11], at(10, "Please intput the strenght :") + std::string(9, ' ') + "3-");
    EXPECT_EQ(captured[3][13], at(10, "W. Strenght          : \"0\""));
    EXPECT_EQ(primaryStrength, 0);
}

TEST_F(LessonsTest, StrengthValues) {
    // The third character ends the input without Enter, and the minus sign counts as one: "999"
    // and "-99" both end that way. Input without a usable number gives 0, while Esc keeps the 5
    // that startFresh provides.
    const struct {
        const char* typed;
        int strength;
    } cases[] = {{"-3\r", -3}, {"999", 999},  {"-99", -99}, {"--\r", 0},
                 {"-\r", 0},   {"1\b7\r", 7}, {"\r", 0},    {"12\x1b", 5}};
    for (const auto& c : cases) {
        startFresh();
        m.typeKeys("W", 1000);
        m.typeKeys(c.typed, 1000);
        m.pressKey(keyEsc, 2000);
        run([] { runLessonMenu(1); });
        EXPECT_EQ(primaryStrength, c.strength) << c.typed;
    }
}

TEST_F(LessonsTest, PrimaryInput) {
    // The input closes by itself at fifteen characters, so the z after "abcdefghijklmno" is no
    // longer part of it. Backspace on an empty line does nothing, and Esc restores the lesson's
    // own set.
    const struct {
        const char* typed;
        const char* primary;
    } cases[] = {{"et\r", "ET"},
                 {"\be\r", "E"},
                 {"ab\bc\r", "AC"},
                 {"xyz\x1b", "ANRGW"},
                 {"abcdefghijklmnoz", "ABCDEFGHIJKLMNO"}};
    for (const auto& c : cases) {
        startFresh();
        m.typeKeys("p", 1000);
        m.typeKeys(c.typed, 1000);
        m.pressKey(keyEsc, 2000);
        captureAt({2000});
        run([] { runLessonMenu(1); });
        EXPECT_EQ(primaryChars.str(), c.primary) << c.typed;
        // The menu must be redrawn with the new set, so the shown text is checked besides the
        // stored one.
        EXPECT_EQ(captured[0][12],
                  at(10, std::string("P. Primar characters : \"") + c.primary + "\""));
    }
}

TEST_F(LessonsTest, FunctionKeysInTheLessonMenu) {
    m.pressExtended(scanF9, 1000);
    m.pressExtended(scanF10, 1000);
    m.pressKey(keyEsc, 2000);
    captureAt({2000});
    run([] { runLessonMenu(2); });
    // One press of each key has switched its setting to off, and the status row must show both
    // without the menu being left.
    EXPECT_NE(captured[0][1].find("Zif: off    ║ 5'er:off"), std::string::npos) << captured[0][1];
    EXPECT_EQ(captured[0][5], at(29, "│   L E S S O N   2   │"));
    EXPECT_EQ(captured[0][25], lessonBarKeys);
}
