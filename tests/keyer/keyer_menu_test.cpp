/*
 * Runs the keyer menu on the emulated machine with keys queued in advance, then checks the screen,
 * the settings and the reception state it leaves behind. A script ends with Esc, because
 * runKeyerMenu returns to the test only when the menu is left. Settings and decoder state are
 * globals, so cases that run in a loop put them back first. One test goes through the menu into a
 * real decoding run, with a key press on the emulated port bus and a tone as the result.
 */
#include "keyer/keyer_menu.h"

#include "base/exercise_settings.h"
#include "base/program_state.h"
#include "base/settings.h"
#include "keyer/decoder.h"
#include "keyer/keyer_screen.h"
#include "keyer/serial_port.h"
#include "platform/keyboard.h"
#include "platform/text_console.h"
#include "storage/exercise_settings_file.h"
#include "support/emulated_uart.h"
#include "support/program_fixture.h"

namespace {

// A string and not a char, so that it can be joined to the key scripts.
const std::string esc(1, static_cast<char>(keyEsc));

// Selects port 1 and limits the machine's time to a minute; the port bus is attached to the same
// machine.
class KeyerMenuTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        settings.keyerPort = 1;
        m.timeLimitMs = 60 * 1000;
    }
    EmulatedPortBus bus{m};
};

TEST_F(KeyerMenuTest, TheMenuShowsTheWindowsPortAndOptions) {
    // One option is switched on so that the rows below show both wordings, on and off.
    settings.keyerAutoSpeed = true;
    m.typeKeys(esc);
    runKeyerMenu();
    const struct {
        int row, column;
        const char* text;
    } rows[] = {
        {2, 30, "┌───────────────────────┐"},        {3, 30, "│   DECODE THE KEYER    │"},
        {4, 30, "└───────────────────────┘"},        {6, 25, "1. Dot  from 0 till 11"},
        {7, 25, "2. Dash from 12 till 32"},          {8, 25, "3. Space to next character: 18"},
        {9, 25, "4. Space to next word     : 33"},   {10, 25, "5. Output port            : 1"},
        {11, 25, "6. Automatic speedsetting : on"},  {12, 25, "7. Double screen          : off"},
        {13, 25, "8. QSO with computer      : off"}, {15, 25, "B. BEGIN            D. Send drill"},
        {20, 25, "F. Fist report after a run: on"},  {21, 5, "KA (-.-.-)  >   start time."},
        {22, 5, "AR (.-.-.)  <   stop time."},
    };
    for (const auto& r : rows) EXPECT_EQ(workText(r.row, r.column), r.text) << r.row;
    EXPECT_EQ(screenText(1),
              " dot  : 0-11 ║ dash  : 12-32 ║ letter: 18 ║ word: 33 ║ Port: 1 ║ Autom:on");
    // The cursor must rest at this place while the menu waits for a choice.
    EXPECT_EQ(screen().cursorX, 53);
    EXPECT_EQ(screen().cursorY, 14);
}

TEST_F(KeyerMenuTest, EntriesAndTheirAcceptanceRules) {
    // The defaults equal the start defaults, so a case names only the fields that it expects to
    // change.
    struct Windows {
        int dotMin = 0, dotMax = 11, dashMin = 12, dashMax = 32, letter = 18, word = 33, port = 1;
        bool operator==(const Windows&) const = default;
    };
    struct Case {
        const char* name;
        std::string keys;
        Windows expected;
    };
    // The first key picks the menu item and the rest is its entry: "15\r9\r" is item 1, minimum 5,
    // maximum 9. In "118\r5\r" the minimum 18 is refused because the letter gap is also 18, but
    // the maximum 5 is still taken. In "220\r20\r" the 20 is first accepted as minimum, then the
    // equal maximum puts both back to 12 and 32. "4123" needs no Enter, as the third digit ends
    // the entry. The extended key needs an explicit length, since its first byte is zero; read as
    // a key of its own, the B would begin a run.
    const Case cases[] = {
        {"dot 5 accepted, then 40 not below the dash minimum restores both",
         "15\r40\r",
         {.dotMin = 0, .dotMax = 11}},
        {"dot window 5-9", "15\r9\r", {.dotMin = 5, .dotMax = 9}},
        {"dot minimum not below the letter gap", "118\r5\r", {.dotMin = 0, .dotMax = 5}},
        {"dot maximum not above the minimum", "16\r6\r", {.dotMin = 0, .dotMax = 11}},
        {"dash window 20-50", "220\r50\r", {.dashMin = 20, .dashMax = 50}},
        {"dash minimum inside the dot window", "211\r40\r", {.dashMin = 12, .dashMax = 40}},
        {"dash maximum not above the minimum restores both", "220\r20\r", {}},
        {"Esc in the first entry, the second still follows", "2" + esc + "40\r", {.dashMax = 40}},
        {"Esc in the second entry keeps the first", "215\r4" + esc, {.dashMin = 15}},
        {"an empty letter gap is 0, not above the dot minimum", "3\r", {}},
        {"the letter gap may lie inside the dash window", "321\r", {.letter = 21}},
        {"three digits end the entry", "4123", {.word = 123}},
        {"a word gap not above the dash minimum", "412\r", {}},
        {"Backspace removes the last digit", "325\b0\r", {.letter = 20}},
        {"port 9 is ignored until 3", "593", {.port = 3}},
        {"Esc keeps the port", "5" + esc, {}},
        {"an extended key is ignored whole", std::string("\0B", 2), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The menu writes to the global settings, so without this a case would start from the
        // windows of the one before.
        applyStartDefaults();
        settings.keyerPort = 1;
        // The added Esc leaves the menu once the case's own keys are used up.
        m.typeKeys(c.keys + esc);
        runKeyerMenu();
        const Settings& s = settings;
        // Filled by position, so the order must follow the fields of Windows.
        const Windows got{s.keyerDotMin,    s.keyerDotMax,  s.keyerDashMin, s.keyerDashMax,
                          s.keyerLetterGap, s.keyerWordGap, s.keyerPort};
        EXPECT_TRUE(got == c.expected)
            << got.dotMin << "-" << got.dotMax << " " << got.dashMin << "-" << got.dashMax << " "
            << got.letter << " " << got.word << " port " << got.port;
        // A key left over would mean that an entry or the menu ended earlier than the script
        // expects.
        EXPECT_FALSE(m.keysPending());
    }
}

TEST_F(KeyerMenuTest, NumberEntryEchoesTheDigitsAndBackspaceBlanksFromTheClearColumn) {
    struct Case {
        std::string keys;
        int field;
        const char* row;
    };
    // Digits start in column 6, over the hashes. Backspace in "25\b\r" blanks the row from column
    // 5 and shows the remaining 2, so the hashes vanish too. Without a Backspace that removes
    // something, the unused hashes stay, as in "12##". Removing both digits and pressing Enter
    // stores 0, whereas Esc stores nothing.
    const Case cases[] = {
        {"25\b\r", 2, "Gap: 2"},      {"25\b\b\r", 0, "Gap:"},
        {"x\b9\r", 9, "Gap: 9###"},  // nothing to remove: nothing blanked
        {"12" + esc, 7, "Gap: 12##"}, {"999", 999, "Gap: 999#"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        drawKeyerScreen();
        // The hashes make visible which columns the entry overwrites or blanks.
        writeAt(1, 16, "Gap: ####");
        m.typeKeys(c.keys);
        // No case types a 7, so finding it afterwards proves that Esc left the field alone.
        std::int16_t field = 7;
        readSmallNumber(field, 16, 6, 5);
        EXPECT_EQ(field, c.field);
        EXPECT_EQ(workText(16), c.row);
    }
}

TEST_F(KeyerMenuTest, TogglesAndTheQsoResetsAtEveryPassAndRun) {
    // Leftovers of an earlier contact, set so that the reset by the menu can be seen.
    receivedText = "CQ CQ";
    qsoStage = 4;
    studentCallKnown = true;
    qsoPartnerReady = true;
    // Items 6, 7 and 8 start switched off, so one press turns each of them on.
    m.typeKeys("678");
    m.typeKeys(esc);
    runKeyerMenu();
    EXPECT_TRUE(settings.keyerAutoSpeed);
    EXPECT_TRUE(settings.keyerDoubleScreen);
    EXPECT_TRUE(settings.keyerQsoMode);
    EXPECT_EQ(receivedText.str(), "");
    EXPECT_EQ(qsoStage, 1);
    EXPECT_FALSE(studentCallKnown);
    EXPECT_FALSE(qsoPartnerReady);
}

TEST_F(KeyerMenuTest, BeginRunsTheDecoderUntilAKeyAndShowsTheMenuAgain) {
    // The emulated key must sit on the port chosen in the settings, or the run would not hear it.
    bus.key.keyerPort = 1;
    bus.key.press(1000, 60);  // E
    m.typeKeys("b");
    m.typeKeys("q", 1500);  // ends the run and is read by it
    // Due 100 ms after the q, when the run is over, so the menu reads it and returns.
    m.typeKeys(esc, 1600);
    runKeyerMenu();
    EXPECT_FALSE(serialPort.portOpen);
    EXPECT_EQ(receivedText.str(), "");  // reset after the run
    EXPECT_EQ(workText(3, 30), "│   DECODE THE KEYER    │");
    EXPECT_FALSE(m.keysPending());
    // The clock stands at the moment of the Esc: the menu returned as soon as it was read.
    EXPECT_EQ(m.nowMs(), 1600);
    EXPECT_EQ(m.toneSegments().front().hz, settings.toneHz);
    // The side tone lasts exactly as long as the key was pressed.
    EXPECT_EQ(m.toneSegments().front().lengthMs, 60);
}

TEST_F(KeyerMenuTest, ItemNineTurnsTheKeyTypeRoundAndTheSettingsFileKeepsIt) {
    // The order matters: each step presses 9 once and goes on from the key type the step before
    // left, until the third is back at straight.
    const struct {
        const char* menuRow;
        const char* fileLine;
    } steps[] = {{"9. Key type               : iambic A", "key_type = iambic-a"},
                 {"9. Key type               : iambic B", "key_type = iambic-b"},
                 {"9. Key type               : straight", "key_type = straight"}};
    EXPECT_EQ(exerciseSettings.keyType, keyTypeStraight);
    for (const auto& step : steps) {
        m.typeKeys("9");
        m.typeKeys(esc);
        runKeyerMenu();
        EXPECT_EQ(workText(14, 25), step.menuRow);
        EXPECT_NE(exerciseSettingsText({}).find(step.fileLine), std::string::npos);
    }
    // The type is straight again by now, so iambic B can only come from the line just read.
    EXPECT_TRUE(readExerciseSettingLine("key_type = iambic-b"));
    EXPECT_EQ(exerciseSettings.keyType, keyTypeIambicB);
}

}  // namespace
