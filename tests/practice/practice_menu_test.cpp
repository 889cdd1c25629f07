#include "practice/practice_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "support/sending_support.h"

namespace {
const char* const menuBox[] = {
    "┌─────────────────────────────────────────────┐",
    "│   5'er groups, text and send with keyer     │",
    "└─────────────────────────────────────────────┘",
};
const char* const barTop =
    "────SPEED────╥─────SOUND────╥─────SPACE─────╥───No. OF CHAR──╥───ZIF──╥──5'er─";
const char* const barKeys =
    " F1 - │ F2 + ║  F3 - │ F4 + ║  F5 - │ F6 +  ║   F7 - │ F8 +  ║   F9   ║  F10";
// Screen rows are compared with their trailing spaces removed, so the blanked fields of F7 to F10
// simply make this row end earlier than barKeys.
const char* const barKeysWhileSending = " F1 - │ F2 + ║  F3 - │ F4 + ║  F5 - │ F6 +  ║";
const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The menu throws one waiting key away on entry: scripts start after it. Steps of a dialogue
// lie far apart in time, so that no scripted key is seen during a sending.
constexpr std::int64_t step(int n) {
    return n * 10'000'000LL;
}
}  // namespace

class PracticeMenuTest : public PracticeTest {
  protected:
    // SetUp calls this before each test, and table loops call it again. The count is set after the
    // base has restarted the program, so that the restart cannot undo it; ten characters keep the
    // sendings short.
    void startFresh() override {
        PracticeTest::startFresh();
        settings.groupCharCount = 10;
    }
    std::string poolOfText() const {
        std::string chars;
        for (int i = 1; i <= textBufferLines; ++i)
            for (char c : textBuffer[i].str())
                if (c != ' ' && chars.find(c) == std::string::npos) chars.push_back(c);
        return chars;
    }
};

TEST_F(PracticeMenuTest, MenuRowsAndKeyBar) {
    settings.groupPunctuation = true;
    m.pressKey('c', 2000);
    m.pressKey(keyEsc, 3000);
    captureAt({1000, 3000});
    EXPECT_EQ(run(runPracticeMenu), -1);
    ASSERT_EQ(captured.size(), 2u);
    const std::vector<std::string>& s = captured[0];
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s[4 + i], at(19, menuBox[i]));
    const std::vector<std::string> rows = {
        "1. Randomgroups with:",         "   a) Letters    : on",
        "   b) Numbers    : off",        "   c) Punctuation: on   (.,/?(=-_\"';:)",
        "2. Send letters of your chois", "3. Text               <Menu>",
        "4. Send with keyer    <Menu>",  "5. Send with keyboard",
    };
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(s[9 + i], at(22, rows[i]));
    EXPECT_EQ(s[19], at(22, "Esc"));
    EXPECT_EQ(s[24], barTop);
    EXPECT_EQ(s[25], barKeys);
    // c toggled: the whole field is overwritten.
    EXPECT_EQ(captured[1][12], at(22, "   c) Punctuation: off"));
    EXPECT_FALSE(settings.groupPunctuation);
    // Esc leaves through a fresh frame.
    for (int row = 1; row <= 23; ++row) EXPECT_EQ(workText(row), "") << row;
    EXPECT_EQ(screenText(25), "VERSION 3.60E");
}

TEST_F(PracticeMenuTest, RandomGroupsPool) {
    const struct {
        const char* toggles;
        std::string pool;
    } cases[] = {
        {"", letters},
        {"b", letters + "0123456789"},
        {"abC", "0123456789.,/?(=-_\"';:"},
        {"a", letters},  // all three off
    };
    for (const auto& c : cases) {
        startFresh();
        primaryStrength = 5;
        m.typeKeys(c.toggles, 1000);
        m.typeKeys("1", 1000);
        m.typeKeys("x", step(1));  // the sender's closing prompt
        m.pressKey(keyEsc, step(2));
        captureAnnouncements();
        run(runPracticeMenu);
        EXPECT_EQ(charPool.str(), c.pool) << c.toggles;
        EXPECT_EQ(primaryStrength, 0);
        for (char ch : poolOfText()) EXPECT_NE(c.pool.find(ch), std::string::npos) << ch;
        ASSERT_EQ(announcements.size(), 1u);
        EXPECT_EQ(announcements[0][25], barKeysWhileSending);  // F7..F10 blanked
    }
}

TEST_F(PracticeMenuTest, AClickInTheMenuDoesNotCutTheGroupsShort) {
    m.clickAt(500, 40, 12);  // the menu ignores the mouse
    m.typeKeys("1", 1000);
    m.typeKeys("x", step(1));
    m.pressKey(keyEsc, step(2));
    run(runPracticeMenu);
    int produced = 0;
    for (int i = 1; i <= textBufferLines; ++i)
        for (char c : textBuffer[i].str()) produced += c != ' ';
    EXPECT_EQ(produced, settings.groupCharCount);
    EXPECT_EQ(sentChars, settings.groupCharCount);
}

TEST_F(PracticeMenuTest, LettersOfYourChoice) {
    // Enter alone with no earlier choice: nothing is sent, the menu comes back.
    m.typeKeys("2\r", 1000);
    // a, b, c and Enter; Backspace takes one back.
    m.typeKeys("2abd", step(1));
    m.pressKey(keyBackspace);
    m.typeKeys("c\r");
    m.typeKeys("x", step(2));
    // Enter alone reuses the last choice.
    m.typeKeys("2\r", step(3));
    m.typeKeys("x", step(4));
    // A character without a code is not taken; F1 is no character either.
    m.typeKeys("2d#", step(5));
    m.pressExtended(scanF1);
    m.typeKeys("e\r");
    m.typeKeys("x", step(6));
    // Esc leaves the menu; the last choice stays.
    m.typeKeys("2xy\x1b", step(7));
    captureAnnouncements();
    EXPECT_EQ(run(runPracticeMenu), -1);
    ASSERT_EQ(announcements.size(), 3u);
    const char* const pools[] = {"ABC", "ABC", "DE"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(announcements[i][9], at(10, "Whith your choise:"));
        EXPECT_EQ(announcements[i][11], at(10, pools[i]));
    }
    EXPECT_EQ(charPool.str(), "DE");
    EXPECT_EQ(lastChoice.str(), "DE");
    EXPECT_EQ(settings.speedCpm, 75);
    EXPECT_FALSE(m.keysPending());
}

TEST_F(PracticeMenuTest, ChoiceScreen) {
    lastChoice = "QRZ";
    m.typeKeys("2", 500);
    m.typeKeys("ab", 1000);
    m.pressKey(keyBackspace, 2000);
    m.pressKey(keyEsc, 3000);
    captureAt({1000, 2000, 3000});
    run(runPracticeMenu);
    ASSERT_EQ(captured.size(), 3u);
    const std::vector<std::string>& s = captured[0];
    EXPECT_EQ(s[4], at(22, "┌────────────────────────────────────┐"));
    EXPECT_EQ(s[5], at(22, "│    Send letters of your choise     │"));
    EXPECT_EQ(s[6], at(22, "└────────────────────────────────────┘"));
    EXPECT_EQ(s[9], at(10, "\"Return\" for your last choise!"));
    EXPECT_EQ(s[11], at(10, "\"QRZ\""));
    EXPECT_EQ(s[13], at(10, "Else enter the new characters! (z.B. \"BRTF54G?ZR\")"));
    EXPECT_EQ(s[24], "");  // the frame was redrawn: no key bar
    EXPECT_EQ(captured[1][15], at(10, "AB"));
    EXPECT_EQ(captured[2][15], at(10, "A"));
    EXPECT_EQ(lastChoice.str(), "QRZ");
}

TEST_F(PracticeMenuTest, KeyBarKeys) {
    const struct {
        int scan;
        // A pointer to member lets one table cover different settings. The rows check steps and
        // limits: the count goes from 183 to 178 but stays within 5 and 900, while the digit limit
        // wraps from 12 to 1.
        std::int16_t Settings::*field;
        int before, after;
    } cases[] = {
        {scanF7, &Settings::groupCharCount, 183, 178},
        {scanF8, &Settings::groupCharCount, 900, 900},
        {scanF7, &Settings::groupCharCount, 5, 5},
        {scanAltF2, &Settings::speedStep, 90, 90},
        {scanAltF1, &Settings::speedStep, 0, 0},
        {scanAltF9, &Settings::digitGroupLimit, 11, 12},
        {scanAltF9, &Settings::digitGroupLimit, 12, 1},
        {scanF2, &Settings::speedCpm, 75, 80},
        {scanF3, &Settings::toneHz, 800, 790},
        {scanF6, &Settings::letterSpace, 3, 4},
    };
    for (const auto& c : cases) {
        settings.*c.field = static_cast<std::int16_t>(c.before);
        applyKeyBarKey(c.scan);
        EXPECT_EQ(settings.*c.field, c.after) << c.scan << " from " << c.before;
    }
    EXPECT_EQ(settings.dotUnit, 75);  // 6000 / 80
    settings.digitGroups = false;
    settings.digitGroupLimit = 5;
    // With the digit groups off, this key must leave their limit alone.
    applyKeyBarKey(scanAltF9);
    EXPECT_EQ(settings.digitGroupLimit, 5);
    applyKeyBarKey(scanF9);
    applyKeyBarKey(scanF10);
    EXPECT_TRUE(settings.digitGroups);
    EXPECT_FALSE(settings.fiveGroups);
    EXPECT_NE(screenText(1).find("Zif:on - 5  ║ 5'er:off"), std::string::npos) << screenText(1);
}

TEST_F(PracticeMenuTest, FunctionKeyAtTheMenuIsNoChoice) {
    settings.groupCharCount = 183;
    m.pressExtended(scanF7, 1000);
    m.pressExtended(scanAltF9, 1000);  // Zif on at 12: cycles to 1
    m.pressExtended(scanAltF9, 1000);
    m.pressKey(keyEsc, 3000);
    captureAt({3000});
    run(runPracticeMenu);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_NE(captured[0][1].find("chars: 178"), std::string::npos) << captured[0][1];
    EXPECT_NE(captured[0][1].find("Zif:on - 2 "), std::string::npos) << captured[0][1];
    EXPECT_EQ(captured[0][9], at(22, "1. Randomgroups with:"));
    EXPECT_EQ(captured[0][25], barKeys);
}

TEST_F(PracticeMenuTest, SendWithKeyboard) {
    m.typeKeys("5", 500);
    m.typeKeys("e", 1000);
    m.pressExtended(scanF3, 2000);  // the tone of the next character; typed as a space
    m.typeKeys("t", 3000);
    m.typeKeys("#", 4000);  // shown, not sounded
    m.pressKey(keyEnter, 50000);
    m.pressKey(keyEsc, step(1));
    captureAt({50000, step(1)});
    run(runPracticeMenu);
    ASSERT_EQ(captured.size(), 2u);
    const std::vector<std::string>& s = captured[0];
    EXPECT_EQ(s[4], at(20, "┌─────────────────────────────────┐"));
    EXPECT_EQ(s[5], at(20, "│       Send with keyboard        │"));
    EXPECT_EQ(s[8], "Now press any key (Exit whith Esc):");
    EXPECT_EQ(s[10], "E T#");
    std::vector<std::pair<int, std::int64_t>> tones;
    for (const ToneSegment& t : m.toneSegments())
        if (audible(t)) tones.push_back({t.hz, t.lengthMs});
    EXPECT_EQ(tones, (std::vector<std::pair<int, std::int64_t>>{{800, 80}, {790, 240}}));
    EXPECT_EQ(settings.practiceSeconds, 0);
    // Enter ended the mode after a word gap and a letter gap; the menu is back.
    EXPECT_EQ(captured[1][9], at(22, "1. Randomgroups with:"));
}

// A paste used to be keyed whole before an Esc behind it was seen: 500 characters took five
// minutes. Esc ends the sending after the character being keyed; beyond a line of keys typed
// ahead the rest is dropped, and the screen says how many.
TEST_F(PracticeMenuTest, APasteIntoKeyboardSendingKeepsALineAndEscStopsItAtOnce) {
    const struct {
        const char* what;
        std::string paste;
        int keyed;
        const char* prompt;  // row 7 while the sending waits for a key, if it does
    } cases[] = {
        {"a paste with Esc behind it", std::string(500, 'e') + "\x1b", 1, nullptr},
        {"a paste longer than a line", std::string(500, 'e') + "\r", 81,
         "Now press any key (Exit whith Esc): (420 keys typed ahead dropped)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startFresh();
        m.typeKeys("5", 500);
        m.typeKeys(c.paste, 1000);
        m.pressKey(keyEsc, step(1));  // ends what the paste did not
        m.pressKey(keyEsc, step(2));  // leaves the menu
        captureAt({step(1) - 1});
        run(runPracticeMenu);
        ASSERT_EQ(captured.size(), 1u);
        int dots = 0;
        for (const ToneSegment& t : m.toneSegments())
            if (audible(t)) ++dots;
        EXPECT_EQ(dots, c.keyed);
        if (c.prompt != nullptr) {
            EXPECT_EQ(captured[0][8], c.prompt);
        }
    }
}
