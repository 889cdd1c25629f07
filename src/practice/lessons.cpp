/*
 * Runs the menu of one lesson: it shows the lesson's characters with their codes, takes new
 * primary characters and a strength, and starts exercises with the new characters or with those of
 * all lessons so far. runLessonMenu sets currentLesson, primaryChars, primaryStrength and
 * shownLesson before runMenu takes over, because the drawing and the row actions read them. An
 * exercise is announced with beginExercise, then copyGroups puts its characters into charPool and
 * calls groupCopySheet.
 */
#include "practice/lessons.h"

#include <charconv>
#include <string>

#include "base/menu.h"
#include "base/program_state.h"
#include "base/screen_frame.h"
#include "base/settings.h"
#include "base/title_box.h"
#include "morse/morse_table.h"
#include "platform/keyboard.h"
#include "platform/models/cp437.h"
#include "platform/sound.h"
#include "platform/text_console.h"
#include "practice/practice_menu.h"
#include "progress/history.h"
#include "sending/copy_sheets.h"
#include "sending/text_sender.h"

namespace {

constexpr int firstLesson = 1, lastLesson = 9;  // entry 0 is the editor's working copy
constexpr int startingStrength = 5;
constexpr int optionColumn = 10;
constexpr int codeListColumn = 35, codeListRow = 16;
constexpr int inputColumn = 47, inputRow = 10;
constexpr std::size_t primaryInputLength = 15;
constexpr std::size_t strengthInputLength = 3;
// As wide as the longest input, so one write blanks the whole field after a Backspace.
const std::string primaryFieldBlank(primaryInputLength, ' ');
const std::string strengthFieldBlank(11, ' ');

std::string quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

std::string lessonTitle(int lesson) {
    return "L E S S O N  " + std::to_string(lesson);
}

// The list grows downwards from row 17, one row for each character of the lesson.
void drawCodeList(int lesson) {
    writeAt(31, codeListRow, "The new characters:");
    const std::string_view characters = lessonTable[lesson];
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const char c = characters[i];
        writeAt(codeListColumn, codeListRow + 1 + static_cast<int>(i),
                std::string(1, c) + " : " +
                    std::string(lookupCode(sendableCode(static_cast<unsigned char>(c)))));
    }
}

void drawLessonScreen(int lesson) {
    drawTitleBox(29, 3, "   L E S S O N   " + std::to_string(lesson) + "   ");
    writeAt(optionColumn, 8, "1. only the  n e w  characters");
    writeAt(optionColumn, 9, "2. or  a l l  characters witch you have learn?");
    writeAt(optionColumn, 11, "P. Primar characters : " + quoted(primaryChars));
    writeAt(optionColumn, 12, "W. Strenght          : " + quoted(std::to_string(primaryStrength)));
    writeAt(optionColumn, 14, "Esc");
    drawCodeList(lesson);
    drawKeyBar("TONE");
}

// The pool is set before the sheet is called, since groupCopySheet takes no arguments and gets no
// characters from here in another way.
void copyGroups(int lesson, std::string_view pool, int headingColumn, const std::string& heading) {
    charPool = pool;
    clearWindow();
    writeAt(33, 6, lessonTitle(lesson));
    writeAt(headingColumn, 8, heading);
    groupCopySheet();
    clearWindow();
}

void newCharacters(int lesson) {
    beginExercise(ExerciseKind::lesson, std::to_string(lesson) + " new characters");
    copyGroups(lesson, lessonTable[lesson], 26,
               "With the characters " + quoted(lessonTable[lesson]));
}

void allCharacters(int lesson) {
    beginExercise(ExerciseKind::lesson, std::to_string(lesson) + " all characters");
    PoolString pool;
    // Lesson 3 joins the entries 1, 2 and 3; the loop starts at 1 because entry 0 is no lesson.
    for (int i = 1; i <= lesson; ++i) pool.append(lessonTable[i]);
    copyGroups(lesson, pool, 19, "With all characters witch you have learnd");
}

// A key read whole: an extended key is no character for the inputs.
bool readInputKey(int& key) {
    // On an extended key the scan code is dropped and key keeps the value keyExtended, so the
    // callers' loop conditions see neither Enter nor Esc and go on.
    key = readKey();
    if (key != keyExtended) return true;
    readKey();
    return false;
}

void inputPrimaryChars() {
    clearWindow();
    // The characters are typed straight into the global value, so this copy is needed to bring the
    // old ones back on Esc.
    const PoolString kept = primaryChars;
    primaryChars.clear();
    writeAt(optionColumn, inputRow, "Please input your primar characters :");
    int key = 0;
    do {
        // In a do-while loop, continue jumps to the condition and not to the top, so key must hold
        // a value here; readInputKey has set it.
        if (!readInputKey(key)) continue;
        key = upperCase(key);
        if (key == keyBackspace) {
            if (!primaryChars.empty()) {
                primaryChars.removeLast();
                writeAt(inputColumn, inputRow, primaryFieldBlank);
            }
        } else if (key != keyEnter && key != keyEsc) {
            primaryChars.append(static_cast<char>(key));
        }
        writeAt(inputColumn, inputRow, primaryChars);
        // Enter keeps the characters typed so far, even none, and the fifteenth character ends the
        // input without Enter.
        if (key == keyEsc) primaryChars = kept;
    } while (key != keyEnter && key != keyEsc && primaryChars.size() < primaryInputLength);
}

// The typed text as a signed decimal number; 0 when it is none (empty, "-", "3-").
int strengthValue(std::string_view typed) {
    int value = 0;
    const char* end = typed.data() + typed.size();
    // The parse must reach the end of the text: for "3-" it stops at the minus sign, and the
    // result is 0 and not 3.
    const auto [stop, error] = std::from_chars(typed.data(), end, value);
    return error == std::errc{} && stop == end ? value : 0;
}

// Takes digits and minus signs and ends by itself at the third character. That bounds the value to
// -99 to 999, so the cast to 16 bits loses nothing.
void inputStrength() {
    clearWindow();
    writeAt(optionColumn, inputRow, "Please intput the strenght :");
    const std::int16_t kept = primaryStrength;
    std::string typed;
    primaryStrength = 0;
    int key = 0;
    do {
        if (!readInputKey(key)) continue;
        if ((key >= '0' && key <= '9') || key == '-') {
            typed.push_back(static_cast<char>(key));
        } else if (key == keyBackspace && !typed.empty()) {
            typed.pop_back();
            writeAt(inputColumn, inputRow, strengthFieldBlank);
        }
        writeAt(inputColumn, inputRow, typed);
        // Worked out anew after each key, so the value is up to date however the input ends; Enter
        // on an empty field leaves 0. The check for Esc has to follow, or this line would
        // overwrite the restored value.
        primaryStrength = static_cast<std::int16_t>(strengthValue(typed));
        if (key == keyEsc) primaryStrength = kept;
    } while (key != keyEnter && key != keyEsc && typed.size() < strengthInputLength);
}

// The lesson the menu shows; its rows' actions work on it.
int shownLesson = firstLesson;

void drawShownLesson() {
    drawLessonScreen(shownLesson);
}
void newCharactersOfShownLesson() {
    newCharacters(shownLesson);
}
void allCharactersOfShownLesson() {
    allCharacters(shownLesson);
}

// The keys 3 and 4 do the same as P and W, though the screen names only the letters.
constexpr MenuRow lessonRows[] = {
    {'1', thenStay<newCharactersOfShownLesson>},
    {'2', thenStay<allCharactersOfShownLesson>},
    {'P', thenStay<inputPrimaryChars>, clearWindow},
    {'3', thenStay<inputPrimaryChars>, clearWindow},
    {'W', thenStay<inputStrength>, clearWindow},
    {'4', thenStay<inputStrength>, clearWindow},
    {keyEsc, thenLeave<drawScreenFrame>},
};

}  // namespace

void runLessonMenu(int lesson) {
    // A lesson out of range returns before any shared state is touched.
    if (lesson < firstLesson || lesson > lastLesson) return;
    currentLesson = static_cast<std::int16_t>(lesson);
    clearWindow();
    noSound();
    discardOneKey();
    lastKey = 'y';
    // Each opening of the menu starts again from the lesson's own characters and the starting
    // strength, so values typed in the menu last only until it is next opened.
    primaryChars = lessonTable[lesson];
    primaryStrength = startingStrength;
    // Set before runMenu, as drawShownLesson and the exercises read it.
    shownLesson = lesson;
    runMenu({.draw = drawShownLesson,
             .rows = lessonRows,
             .wait = KeyWait::key,
             .functionKey = keyBarFunctionKey,
             .chosen = keyBarKeyChosen});
}
