/*
 * Runs a menu of Morse sending exercises and supplies the function-key bar that other menus draw
 * too. runPracticeMenu hands runMenu a drawing function, a table of rows and two key callbacks,
 * and the rows lead to the exercises. The pool exercises pass their material through shared state:
 * charPool and primaryStrength are set first, then beginExercise and groupCopySheet are called in
 * that order. Sending from the keyboard bypasses the pool and keys each character as it is typed,
 * with a small queue for keys that arrive too fast. lastKey is put back to 'y' around exercises,
 * so that no earlier key lingers in it.
 */
#include "practice/practice_menu.h"

#include <deque>
#include <string>

#include "base/function_keys.h"
#include "base/menu.h"
#include "base/program_state.h"
#include "base/screen_frame.h"
#include "base/setting_text.h"
#include "base/settings.h"
#include "base/title_box.h"
#include "keyer/keyer_menu.h"
#include "morse/keying.h"
#include "morse/morse_table.h"
#include "platform/keyboard.h"
#include "platform/models/cp437.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "platform/text_console.h"
#include "practice/typed_copy.h"
#include "progress/history.h"
#include "sending/copy_sheets.h"
#include "texts/text_menu.h"

namespace {

// --- the function-key bar -----------------------------------------------------------------

constexpr int keyBarTop = 24, keyBarBottom = 25;
// F7 starts in column 49 and the longer key row, the "TONE" one, ends in column 77. The 32 blanks
// cover columns 48 to 79, so they wipe F7 to F10 and leave F1 to F6 alone.
constexpr int groupKeysColumn = 48;
const std::string groupKeysBlank(32, ' ');

struct KeyBarRows {
    std::string_view label;
    std::string top, keys;
};

// Any label but "TONE" gets the practice rows. Both sets are local statics that live until the
// program ends, which keeps the returned reference valid.
const KeyBarRows& keyBarRows(std::string_view label) {
    static const KeyBarRows practice{
        "SOUND",
        "────SPEED────╥─────SOUND────╥─────SPACE─────╥───No. OF CHAR──╥───ZIF──╥──5'er─"_cp,
        " F1 - │ F2 + ║  F3 - │ F4 + ║  F5 - │ F6 +  ║   F7 - │ F8 +  ║   F9   ║  F10"_cp};
    static const KeyBarRows lesson{
        "TONE", "────SPEED────╥─────TONE─────╥─────SPACE─────╥───No. OF CHAR──╥───ZIF──╥──5'er─"_cp,
        " F1 - │ F2 + ║  F3 - │ F4 + ║  F5 - │ F6 +  ║   F7 - │ F8 +  ║   F9   ║   F10"_cp};
    return label == lesson.label ? lesson : practice;
}

// Makes the bar the current window, so positions count from its own corner: row 2 here is screen
// row 25. Window and colours stay selected on return, so a caller that writes elsewhere next must
// select the work window first.
void selectKeyBar() {
    setWindow(1, keyBarTop, screenColumns, keyBarBottom);
    setTextColor(settings.infoTextColor);
    setTextBackground(settings.infoBackColor);
}

// --- the menu -------------------------------------------------------------------------------

const char* const menuTitle = "   5'er groups, text and send with keyer     ";
constexpr int titleColumn = 19, titleRow = 3;
constexpr int menuColumn = 22;
const char* const letterGroups = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char* const digitGroups = "0123456789";

// The blanks after "off" wipe the punctuation set that an earlier "on" left in the same row.
std::string punctuationState() {
    if (!settings.groupPunctuation) return "off                        ";
    return "on   (" + std::string(std::string_view(settings.punctuationSet)) + ")";
}

void drawMenu() {
    drawTitleBox(titleColumn, titleRow, menuTitle);
    writeAt(menuColumn, 8, "1. Randomgroups with:");
    writeAt(menuColumn, 9, "   a) Letters    : " + onOffField(settings.groupLetters));
    writeAt(menuColumn, 10, "   b) Numbers    : " + onOffField(settings.groupNumbers));
    writeAt(menuColumn, 11, "   c) Punctuation: " + punctuationState());
    writeAt(menuColumn, 12, "2. Send letters of your chois   ");
    writeAt(menuColumn, 13, "3. Text               <Menu>");
    writeAt(menuColumn, 14, "4. Send with keyer    <Menu>");
    writeAt(menuColumn, 15, "5. Send with keyboard");
    writeAt(menuColumn, 16, "6. Copy by typing     <Menu>");
    writeAt(menuColumn, 18, "Esc");
}

// Table rows 1, 5 and 6 name this as their third entry; chooseLetters calls it itself, and only
// when something was sent.
void entryActions() {
    discardOneKey();
    lastKey = 'y';
    noSound();
    clearWindow();
}

void afterExercise() {
    discardOneKey();
    lastKey = 'y';
}

// --- random groups --------------------------------------------------------------------------

void randomGroups() {
    clearWindow();
    lastKey = 'y';
    discardOneKey();
    // groupCopySheet takes no arguments, so the pool has to be in place before it is called.
    charPool = randomGroupPool();
    primaryStrength = 0;
    clearWindow();
    beginExercise(ExerciseKind::randomGroups);
    groupCopySheet();
    afterExercise();
}

// --- letters of your choice -----------------------------------------------------------------

constexpr int choiceColumn = 10, choiceInputRow = 14;

// abandoned means that nothing was typed and there was no earlier choice to repeat; leaveMenu
// means Esc, which closes the practice menu as well.
enum class ChoiceEnd { sent, abandoned, leaveMenu };

std::string quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// The typed letters; only characters with a Morse code are taken. Returns whether the input
// ended with Esc.
bool readChoice(PoolString& input) {
    for (;;) {
        const int key = upperCase(readKey());
        if (key == keyEnter) return false;
        if (key == keyEsc) return true;
        // An extended key takes two reads. Without the second one its scan code would come round
        // as a typed character.
        if (key == keyExtended) {
            readKey();  // function and cursor keys are not characters
        } else if (key == keyBackspace) {
            // The shortened input would not cover its own last character on screen, so the whole
            // row is deleted before it is written again.
            input.removeLast();
            gotoXY(1, choiceInputRow);
            deleteLine();
        } else if (hasMorseCode(key)) {
            input.append(static_cast<char>(key));
        }
        writeAt(choiceColumn, choiceInputRow, input);
    }
}

ChoiceEnd lettersOfYourChoice() {
    clearWindow();
    drawScreenFrame();
    primaryStrength = 0;
    lastKey = 'y';
    drawTitleBox(22, 3, "    Send letters of your choise     ");
    writeAt(choiceColumn, 8, "\"Return\" for your last choise!");
    writeAt(choiceColumn, 10, quoted(lastChoice));
    writeAt(choiceColumn, 12, "Else enter the new characters! (z.B. \"BRTF54G?ZR\")");
    gotoXY(choiceColumn, choiceInputRow);
    PoolString input;
    const bool esc = readChoice(input);
    clearWindow();
    // Enter on an empty row repeats the last choice. Esc wins even over typed letters: "ABC" and
    // then Esc returns leaveMenu, and lastChoice keeps its old value because it is only assigned
    // further down.
    if (input.empty()) input = lastChoice;
    if (input.empty() || esc) {
        clearWindow();
        return esc ? ChoiceEnd::leaveMenu : ChoiceEnd::abandoned;
    }
    discardOneKey();
    lastKey = 'y';
    writeAt(choiceColumn, 8, "Whith your choise:");
    writeAt(choiceColumn, 10, input);
    charPool = input;
    lastChoice = input;
    beginExercise(ExerciseKind::lettersOfChoice, input);
    groupCopySheet();
    afterExercise();
    return ChoiceEnd::sent;
}

// --- send with keyboard ---------------------------------------------------------------------

bool endsKeyboardSending(int key) {
    return key == keyEsc || key == keyEnter;
}
// The two keys that end the sending count as word breaks too, so the last word is closed with a
// gap before the loop stops.
bool isWordBreak(int key) {
    return key == keyEsc || key == keySpace || key == keyEnter;
}

// Keys typed faster than they are keyed (a paste) wait here. At most a line of them is kept,
// what comes beyond it is dropped, and an Esc among them ends the sending after the character
// being keyed, however much waits before it.
constexpr std::size_t typedAheadKept = 80;
constexpr int droppedNoteColumn = 37;  // after the prompt in row 7

// Once escape is set, keys stays empty. dropped counts only keys lost to the limit, not those
// thrown away because of an Esc.
struct TypedAhead {
    std::deque<KeyPress> keys;
    long dropped = 0;
    bool escape = false;
};

// Reads until no key is waiting, even after an Esc, so that the rest of a paste does not reach the
// menu as choices. With an empty queue and 100 waiting keys, none of them Esc, 80 are kept and 20
// counted as dropped.
void takeWaitingKeys(TypedAhead& ahead) {
    while (keyAvailable()) {
        const KeyPress key = readKeyPress();
        if (ahead.escape) continue;  // the rest of a paste the user stopped
        if (!key.extended && key.code == keyEsc) {
            ahead.escape = true;
            ahead.keys.clear();
        } else if (ahead.keys.size() < typedAheadKept) {
            ahead.keys.push_back(key);
        } else {
            ++ahead.dropped;
        }
    }
}

// The cursor goes back afterwards because the typed text continues there. The count never falls
// during a sending, so a new note always covers the previous one.
void showDroppedKeys(const TypedAhead& ahead) {
    if (ahead.dropped == 0) return;
    const int x = whereX(), y = whereY();
    writeAt(droppedNoteColumn, 7,
            "(" + std::to_string(ahead.dropped) + " keys typed ahead dropped)");
    gotoXY(x, y);
}

// An Esc goes ahead of everything typed before it. The call waits for the keyboard only when the
// queue is empty.
KeyPress nextTypedKey(TypedAhead& ahead) {
    if (ahead.escape) return {keyEsc, false};
    if (ahead.keys.empty()) return readKeyPress();
    const KeyPress key = ahead.keys.front();
    ahead.keys.pop_front();
    return key;
}

// A function key changes speed, tone or space and is sent as a space where the cursor was.
int keyboardKey(KeyPress press) {
    // Plain codes from 155 up are sent as a space, the others as capitals.
    if (!press.extended) return press.code < 155 ? upperCase(press.code) : keySpace;
    const int x = whereX(), y = whereY();
    applyFunctionKey(press.code, FunctionKeyScope::speedToneSpace);
    gotoXY(x, y);
    return keySpace;
}

void sendWithKeyboard() {
    clearWindow();
    drawTitleBox(20, 3, "       Send with keyboard        ");
    writeAt(1, 7, "Now press any key (Exit whith Esc):");
    gotoXY(1, 9);
    int key = 0;
    int keyed = 0;
    TypedAhead ahead;
    do {
        key = keyboardKey(nextTypedKey(ahead));
        writeText(std::string(1, static_cast<char>(key)));
        // In a do-while loop, continue jumps to the condition at the end. A character without a
        // code is thus shown but neither keyed nor counted, and the loop goes on, since both
        // ending keys are word breaks.
        if (!hasMorseCode(key) && !isWordBreak(key)) continue;
        if (isWordBreak(key)) {
            wordGap();
        } else {
            keyCode(lookupCode(key));
            ++keyed;
        }
        letterGap();
        takeWaitingKeys(ahead);
        showDroppedKeys(ahead);
    } while (!endsKeyboardSending(key));
    // Only characters with a code are counted, not gaps: "AB C" and then Esc records 3.
    recordKeyboardSending(keyed);
    clearWindow();
}

void toggleLetters() {
    settings.groupLetters = !settings.groupLetters;
}
void toggleNumbers() {
    settings.groupNumbers = !settings.groupNumbers;
}
void togglePunctuation() {
    settings.groupPunctuation = !settings.groupPunctuation;
}

// Returns MenuNext itself, unlike the actions wrapped in thenStay, because Esc at the input must
// also leave this menu. The frame is drawn first, as in the table's own Esc row.
MenuNext chooseLetters() {
    switch (lettersOfYourChoice()) {
        case ChoiceEnd::sent:
            entryActions();
            break;
        case ChoiceEnd::abandoned:
            break;
        case ChoiceEnd::leaveMenu:
            drawScreenFrame();
            return MenuNext::leave;
    }
    return MenuNext::stay;
}

void keyerFromPractice() {
    drawScreenFrame();
    runKeyerMenu();
    clearWindow();
    drawScreenFrame();
}

void drawPracticeMenu() {
    drawMenu();
    drawKeyBar("SOUND");
}

void practiceKeyChosen() {
    keyBarKeyChosen();
    randomize();
}

constexpr MenuRow practiceRows[] = {
    {'1', thenStay<randomGroups>, entryActions},
    {'2', chooseLetters},
    {'3', thenStay<runTextMenu>, clearWindow},
    {'4', thenStay<keyerFromPractice>},
    {'5', thenStay<sendWithKeyboard>, entryActions},
    {'6', thenStay<typedCopyMenu>, entryActions},
    {'A', thenStay<toggleLetters>},
    {'B', thenStay<toggleNumbers>},
    {'C', thenStay<togglePunctuation>},
    {keyEsc, thenLeave<drawScreenFrame>},
};

}  // namespace

// The fallback looks at the finished pool, not at the switches: punctuation switched on alone,
// with an empty set, gives the letters as well. With only numbers on, the pool is the ten digits.
PoolString randomGroupPool() {
    PoolString pool;
    if (settings.groupLetters) pool.append(letterGroups);
    if (settings.groupNumbers) pool.append(digitGroups);
    if (settings.groupPunctuation) pool.append(settings.punctuationSet);
    if (pool.empty()) pool = letterGroups;
    return pool;
}

// Leaves the bar as the current window, with the cursor on the F of F1.
void drawKeyBar(std::string_view label) {
    const KeyBarRows& rows = keyBarRows(label);
    selectKeyBar();
    clearWindow();
    writeAt(1, 1, rows.top);
    writeAt(1, 2, rows.keys);
    gotoXY(2, 2);
}

// Only the key row is blanked; the headings above it stay. The bar is still the current window on
// return.
void blankKeyBarGroupKeys() {
    selectKeyBar();
    writeAt(groupKeysColumn, 2, groupKeysBlank);
}

void applyKeyBarKey(int scanCode) {
    applyFunctionKey(scanCode, FunctionKeyScope::all);
}

// applyKeyBarKey does not choose a window afterwards; this callback adds the return to the work
// window, where the menu is drawn.
void keyBarFunctionKey(int scanCode) {
    applyKeyBarKey(scanCode);
    selectWorkWindow();
}

void keyBarKeyChosen() {
    blankKeyBarGroupKeys();
    selectWorkWindow();
}

void runPracticeMenu() {
    entryActions();
    runMenu({.draw = drawPracticeMenu,
             .rows = practiceRows,
             .wait = KeyWait::keyThenPause,
             .functionKey = keyBarFunctionKey,
             .chosen = practiceKeyChosen});
}
