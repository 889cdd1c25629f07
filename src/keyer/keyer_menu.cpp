/*
 * Runs the menu for decoding the student's keying: it shows the current settings, edits them in
 * place and starts a decoding run or the send drill. A table ties each key to an action that
 * changes the shared settings directly, and drawMenu reads its values from there. The window
 * editors therefore save the old values first and put them back when an entry breaks the order of
 * dots, dashes and gaps. The state of the QSO exchange is shared with the runs and is reset on
 * entry and after each run.
 */
#include "keyer/keyer_menu.h"

#include <initializer_list>
#include <string>

#include "base/exercise_settings.h"
#include "base/menu.h"
#include "base/number_entry.h"
#include "base/program_state.h"
#include "base/setting_text.h"
#include "base/settings.h"
#include "base/title_box.h"
#include "keyer/decoder.h"
#include "keyer/keyer_screen.h"
#include "keyer/send_drill.h"
#include "platform/keyboard.h"
#include "platform/text_console.h"

namespace {

constexpr int menuColumn = 25;
constexpr int titleColumn = menuColumn + 5;
constexpr int promptColumn = 5;
constexpr int drillColumn = 45;
// The menu text leaves rows 16 to 19 free; the number prompts and the port list are written there.
constexpr int firstEntryRow = 16;
constexpr int secondEntryRow = 17;
constexpr int windowInputColumn = 33;
constexpr int windowClearColumn = 32;
constexpr int gapInputColumn = 39;
// Three digits limit an entry to 999, well within the 16-bit settings.
constexpr int maxDigits = 3;
constexpr int clearWidth = 11;
constexpr int firstKeyerPortKey = '1';
constexpr int lastKeyerPortKey = '6';

// Padded to 28 characters like the first prompts, so that from column 5 both entries start at
// windowInputColumn, 33.
const char* const secondParameterPrompt = "         2. parameter     : ";

// Puts the exchange back to its first stage with no text and no known call, so that a run does not
// go on where the last one ended. The setting for QSO mode stays.
void resetQsoExchange() {
    receivedText.clear();
    qsoStage = 1;
    studentCallKnown = false;
    qsoPartnerReady = false;
}

// The keys shown here are plain text, separate from keyerRows; a new entry needs a line in both.
void drawMenu() {
    clearWindow();
    drawTitleBox(titleColumn, 2, "   DECODE THE KEYER    ");
    writeAt(
        menuColumn, 6,
        "1. Dot  from " + number(settings.keyerDotMin) + " till " + number(settings.keyerDotMax));
    writeAt(
        menuColumn, 7,
        "2. Dash from " + number(settings.keyerDashMin) + " till " + number(settings.keyerDashMax));
    writeAt(menuColumn, 8, "3. Space to next character: " + number(settings.keyerLetterGap));
    writeAt(menuColumn, 9, "4. Space to next word     : " + number(settings.keyerWordGap));
    writeAt(menuColumn, 10, "5. Output port            : " + number(settings.keyerPort));
    writeAt(menuColumn, 11, "6. Automatic speedsetting : " + onOff(settings.keyerAutoSpeed));
    writeAt(menuColumn, 12, "7. Double screen          : " + onOff(settings.keyerDoubleScreen));
    writeAt(menuColumn, 13, "8. QSO with computer      : " + onOff(settings.keyerQsoMode));
    writeAt(menuColumn, 14, "9. Key type               : " + keyTypeName(exerciseSettings.keyType));
    writeAt(menuColumn, 15, "B. BEGIN ");
    writeAt(drillColumn, 15, "D. Send drill");
    writeAt(menuColumn, 20,
            "F. Fist report after a run: " + onOff(exerciseSettings.fistReport != 0));
    writeAt(promptColumn, 21, "KA (-.-.-)  >   start time.");
    writeAt(promptColumn, 22, "AR (.-.-.)  <   stop time.");
    gotoXY(53, 14);
}

// Writes an entry's prompt and reads its number; the caller applies the acceptance rule.
void enterValue(std::int16_t& field, const char* prompt, int row, int inputColumn,
                int clearColumn) {
    writeAt(promptColumn, row, prompt);
    readSmallNumber(field, row, inputColumn, clearColumn);
}

// Strictly less than each of the others; an equal value fails, so neighbouring windows cannot
// share a length.
bool below(int value, std::initializer_list<int> others) {
    for (int other : others) {
        if (value >= other) return false;
    }
    return true;
}

// The counterpart of below, just as strict: a value equal to one of the others is refused.
bool above(int value, std::initializer_list<int> others) {
    for (int other : others) {
        if (value <= other) return false;
    }
    return true;
}

void editDotWindow() {
    Settings& s = settings;
    // The entry writes straight into the settings, so the old pair must be saved before the first
    // prompt.
    const std::int16_t oldMin = s.keyerDotMin, oldMax = s.keyerDotMax;
    enterValue(s.keyerDotMin, "Dot    : 1. parameter     : ", firstEntryRow, windowInputColumn,
               windowClearColumn);
    // The minimum is not compared with the dot maximum yet, since that is asked for next and the
    // window may be moving upwards as a whole. A refused minimum is put back, and the second
    // prompt still follows.
    if (!below(s.keyerDotMin, {s.keyerDashMin, s.keyerDashMax, s.keyerLetterGap, s.keyerWordGap})) {
        s.keyerDotMin = oldMin;
    }
    enterValue(s.keyerDotMax, secondParameterPrompt, secondEntryRow, windowInputColumn,
               windowClearColumn);
    // Checks the finished pair, and a failure undoes both entries, even a minimum accepted above.
    // With a window of 10 to 50, entering 30 and then 20 fails because 20 is not above 30, and 10
    // to 50 returns.
    if (!above(s.keyerDotMax, {s.keyerDotMin}) ||
        !below(s.keyerDotMax, {s.keyerDashMin, s.keyerDashMax, s.keyerLetterGap, s.keyerWordGap})) {
        s.keyerDotMax = oldMax;
        s.keyerDotMin = oldMin;
    }
}

// Works like editDotWindow from the other side: the dash window must lie wholly above the dot
// window.
void editDashWindow() {
    Settings& s = settings;
    const std::int16_t oldMin = s.keyerDashMin, oldMax = s.keyerDashMax;
    enterValue(s.keyerDashMin, "Dash   : 1. parameter     : ", firstEntryRow, windowInputColumn,
               windowClearColumn);
    if (!above(s.keyerDashMin, {s.keyerDotMin, s.keyerDotMax})) s.keyerDashMin = oldMin;
    enterValue(s.keyerDashMax, secondParameterPrompt, secondEntryRow, windowInputColumn,
               windowClearColumn);
    // Includes the minimum as it now stands, so the maximum must exceed a newly entered one too;
    // otherwise the old pair comes back.
    if (!above(s.keyerDashMax, {s.keyerDotMin, s.keyerDotMax, s.keyerDashMin})) {
        s.keyerDashMax = oldMax;
        s.keyerDashMin = oldMin;
    }
}

// The letter and the word gap: above the dot window and the dash minimum.
void editGap(std::int16_t& gap, const char* prompt) {
    // gap refers to the setting itself, so the old value has to be kept before the prompt
    // overwrites it. The dash maximum is no bound: with dashes from 40 to 80, a gap of 50 is
    // accepted if the dot window ends below it.
    const std::int16_t old = gap;
    enterValue(gap, prompt, firstEntryRow, gapInputColumn, gapInputColumn);
    if (!above(gap, {settings.keyerDotMin, settings.keyerDotMax, settings.keyerDashMin})) gap = old;
}

void selectPort() {
    writeAt(promptColumn, 17, "1=COM1 / 2=COM2 / 3=COM3 / 4=COM4 / 5=LPT1 / 6=LPT2");
    writeAt(promptColumn, 18, "Attention LPT-port! Use Printerport and turn printer on!!!");
    writeAt(promptColumn, 19, "Keyer at the port: COM1-4 25pol Pin 20 a. 6 - LPT1/2 Pin 10 a. 25 ");
    writeAt(promptColumn, 16, "Output port?  : ");
    // Stays until a key from 1 to 6 or Esc; Esc keeps the old port. Only the setting changes here,
    // and the port is opened when key input starts.
    for (;;) {
        const KeyPress key = readMenuKey();
        // The code of an extended key is no character, so it must not reach the comparisons with
        // digits.
        if (key.extended) continue;
        if (key.code == keyEsc) return;
        if (key.code >= firstKeyerPortKey && key.code <= lastKeyerPortKey) {
            // The digit is the stored number: '5' - '0' gives 5, listed above as LPT1.
            settings.keyerPort = static_cast<std::int16_t>(key.code - '0');
            return;
        }
    }
}

void editLetterGap() {
    editGap(settings.keyerLetterGap, "Space to the next character      : ");
}
void editWordGap() {
    editGap(settings.keyerWordGap, "Space to the next word           : ");
}
void toggleAutoSpeed() {
    settings.keyerAutoSpeed = !settings.keyerAutoSpeed;
}
void toggleDoubleScreen() {
    settings.keyerDoubleScreen = !settings.keyerDoubleScreen;
}
void toggleQsoMode() {
    settings.keyerQsoMode = !settings.keyerQsoMode;
}
void nextKeyType() {
    // Relies on iambic B having the highest number: one step past it, the remainder is 0 and the
    // round starts again.
    exerciseSettings.keyType = (exerciseSettings.keyType + 1) % (keyTypeIambicB + 1);
}

void toggleFistReport() {
    // Kept as a number, not a bool: whatever is not 0 counts as on and turns to 0.
    exerciseSettings.fistReport = exerciseSettings.fistReport != 0 ? 0 : 1;
}

void beginSendDrill() {
    runSendDrill();
    // Clears what the drill may have left in the shared exchange, so the next decoding run starts
    // afresh.
    resetQsoExchange();
}

void beginDecoding() {
    drawKeyerScreen();
    runKeyerDecoding();
    resetQsoExchange();
}

// Each action is paired with drawKeyerScreen, since the prompts and runs write over the screen;
// Esc alone is tied to leaveMenu.
constexpr MenuRow keyerRows[] = {
    {'1', thenStay<editDotWindow>, drawKeyerScreen},
    {'2', thenStay<editDashWindow>, drawKeyerScreen},
    {'3', thenStay<editLetterGap>, drawKeyerScreen},
    {'4', thenStay<editWordGap>, drawKeyerScreen},
    {'5', thenStay<selectPort>, drawKeyerScreen},
    {'6', thenStay<toggleAutoSpeed>, drawKeyerScreen},
    {'7', thenStay<toggleDoubleScreen>, drawKeyerScreen},
    {'8', thenStay<toggleQsoMode>, drawKeyerScreen},
    {'9', thenStay<nextKeyType>, drawKeyerScreen},
    {'B', thenStay<beginDecoding>, drawKeyerScreen},
    {'D', thenStay<beginSendDrill>, drawKeyerScreen},
    {'F', thenStay<toggleFistReport>, drawKeyerScreen},
    {keyEsc, leaveMenu},
};

}  // namespace

// Only reads the number into field; limits and order are left to the caller, which must keep the
// old value if it may want it back.
void readSmallNumber(std::int16_t& field, int row, int inputColumn, int clearColumn) {
    NumberEntry entry;
    entry.column = inputColumn;
    entry.row = row;
    entry.maxDigits = maxDigits;
    // A third digit completes the entry by itself.
    entry.endsWhenFull = true;
    entry.clearColumn = clearColumn;
    entry.clearWidth = clearWidth;
    readNumber(field, entry);
}

void runKeyerMenu() {
    // Comes before the first draw, so that an exchange left from elsewhere in the program does not
    // reach the first run.
    resetQsoExchange();
    drawKeyerScreen();
    runMenu({.draw = drawMenu, .rows = keyerRows, .noRow = drawKeyerScreen});
}
