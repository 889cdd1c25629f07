/*
 * Sends Morse unseen while the student types it, then grades the typing against what was keyed. A
 * menu row chooses the material, which reaches the sender through the shared text buffer, and
 * copyGenerated has it made before copyByTyping takes over. During the sending takeTypedKey runs
 * as a callback and builds typedCopy; the same function serves the loop in which the student
 * finishes afterwards. The graded run is recorded in the history and in the character record
 * before the grade sheet is shown. The remaining rows start the character drill or change
 * settings.
 */
#include "practice/typed_copy.h"

#include <algorithm>
#include <string>

#include "band/band_conditions.h"
#include "base/exercise_settings.h"
#include "base/menu.h"
#include "base/program_state.h"
#include "base/screen_frame.h"
#include "base/setting_text.h"
#include "base/settings.h"
#include "base/title_box.h"
#include "morse/keying.h"
#include "platform/keyboard.h"
#include "platform/sound.h"
#include "platform/text_console.h"
#include "practice/character_drill.h"
#include "practice/copy_grade_sheet.h"
#include "practice/practice_menu.h"
#include "progress/character_record.h"
#include "progress/history.h"
#include "sending/callsigns.h"
#include "sending/copy_sheets.h"
#include "sending/group_generator.h"
#include "sending/text_sender.h"
#include "sending/word_lists.h"
#include "texts/file_chooser.h"
#include "texts/text_loader.h"

namespace {

// --- the menu -------------------------------------------------------------------------------

constexpr int titleColumn = 21, titleRow = 3;
const char* const menuTitle = "      Copy by typing what you hear       ";
constexpr int menuColumn = 14;
constexpr int drillTimeLimitRow = 17;

std::string lessonRowText() {
    return "2. The characters of lesson " + std::to_string(currentLesson) + "  \"" +
           std::string(std::string_view(lessonTable[currentLesson])) + "\"      ";
}

// Padded to its longest form, so that a shorter one covers a longer one shown before.
std::string drillPoolText() {
    constexpr std::size_t longest = 25;  // "Koch order, 40 characters"
    std::string text =
        exerciseSettings.drillPool == 1
            ? "lesson " + std::to_string(currentLesson)
            : "Koch order, " + std::to_string(exerciseSettings.drillKochCharacters) + " characters";
    // resize alone would cut a text longer than 25 characters; taking the maximum means it can
    // only pad.
    text.resize(std::max(text.size(), longest), ' ');
    return text;
}

void drawMenu() {
    drawTitleBox(titleColumn, titleRow, menuTitle);
    writeAt(menuColumn, 7, "1. Random groups (letters, numbers, punctuation as set)");
    writeAt(menuColumn, 8, lessonRowText());
    writeAt(menuColumn, 9, "3. A text file");
    writeAt(menuColumn, 10, "4. Callsigns");
    writeAt(menuColumn, 11, "5. Common words");
    writeAt(menuColumn, 12, "6. Instant character drill");
    writeAt(menuColumn, 14,
            "T. Typed copy shown while sending  : " + onOffField(exerciseSettings.typedCopyShown));
    writeAt(
        menuColumn, 15,
        "W. Weak characters come more often : " + onOffField(exerciseSettings.weakCharactersOften));
    writeAt(menuColumn, 16, "P. Drill characters                : " + drillPoolText());
    // The blank after the "s" matters when the limit goes from 10 back to 1: "1 s " is as long as
    // "10 s" and covers it.
    writeAt(menuColumn, drillTimeLimitRow,
            "L. Drill time for an answer        : " +
                std::to_string(exerciseSettings.drillTimeLimitS) + " s ");
    writeAt(menuColumn, 19, "Esc");
}

void drawTypedCopyMenu() {
    drawMenu();
    drawKeyBar("SOUND");
}

// Any value other than 0 becomes 0, so the field holds 0 or 1 after the first toggle.
void toggleSetting(int& field) {
    field = field == 0 ? 1 : 0;
}
void toggleTypedRow() {
    toggleSetting(exerciseSettings.typedCopyShown);
}
void toggleWeakCharacters() {
    toggleSetting(exerciseSettings.weakCharactersOften);
}
void toggleDrillPool() {
    toggleSetting(exerciseSettings.drillPool);
}
// Steps from 1 to 10 and round again: 9 % 10 + 1 is 10, and 10 % 10 + 1 is 1. The limit never
// becomes 0.
void nextDrillTimeLimit() {
    constexpr int longest = 10;
    exerciseSettings.drillTimeLimitS = exerciseSettings.drillTimeLimitS % longest + 1;
}

// --- the typed copy -------------------------------------------------------------------------

constexpr int instructionRow = 8, typedRow = 12, finishRow = 20;
constexpr std::size_t typedRowColumns = 78;
constexpr std::size_t wordLineLength = 72;  // lines of words and calls, as full group lines

// Kept at file level because takeTypedKey is handed nothing but the key. copyByTyping empties it
// before each run.
std::string typedCopy;  // CP437, as typed: capitals, single spaces

void showTypedCopy() {
    if (exerciseSettings.typedCopyShown == 0) return;
    // Only the end of a long copy is shown: of 100 characters, the 23rd to the 100th, with the
    // cursor resting in column 79. Padding to the full width removes what Backspace took away.
    std::string row = typedCopy.size() > typedRowColumns
                          ? typedCopy.substr(typedCopy.size() - typedRowColumns)
                          : typedCopy;
    row.resize(typedRowColumns, ' ');
    writeAt(1, typedRow, row);
    gotoXY(static_cast<int>(std::min(typedCopy.size(), typedRowColumns)) + 1, typedRow);
}

// Every key is copy; a word space ends the word that Backspace can mend.
void takeTypedKey(KeyPress key) {
    if (key.extended) return;
    if (key.code == keySpace || key.code == keyEnter) {
        // A space is added only after a character, so leading and repeated spaces never enter the
        // copy.
        if (!typedCopy.empty() && typedCopy.back() != ' ') typedCopy.push_back(' ');
    } else if (key.code == keyBackspace) {
        // Backspace stops at a space. In "CQ DE" it can remove the E and the D, but "CQ " then
        // stays however often it is pressed.
        if (!typedCopy.empty() && typedCopy.back() != ' ') typedCopy.pop_back();
    } else if (key.code > keySpace && key.code < 255) {
        typedCopy.push_back(static_cast<char>(upperCase(key.code)));
    }
    showTypedCopy();
}

void drawTypingScreen() {
    clearWindow();
    drawTitleBox(29, 3, "   Copy by typing   ");
    writeAt(1, instructionRow,
            "Type what you hear: a space between words, Backspace mends the word.");
    writeAt(1, instructionRow + 1, "Esc ends the copy and grades it.");
    if (exerciseSettings.typedCopyShown == 0)
        writeAt(1, typedRow, "(Your copy is not shown: pure head copy.)");
    showTypedCopy();
}

// After the sending the student finishes the copy; Esc hands it in.
void finishTypedCopy() {
    writeAt(1, finishRow, "The text is sent: finish your copy, then press Esc to grade it.");
    // Writing the message moved the cursor to row 20; when the copy is shown, this puts it back at
    // the end of the typing.
    showTypedCopy();
    for (;;) {
        const KeyPress key = readKeyPress();
        if (!key.extended && key.code == keyEsc) return;
        takeTypedKey(key);
    }
}

// Collects each sent character whose partner in the alignment differs, whether mistaken or left
// out, and repeats it for each miss. A gap on the sent side is something typed in excess, so it
// adds nothing; spaces are passed over too.
std::string missedCharacters(const GradedRun& run) {
    std::string missed;
    for (const AlignedPair& p : run.alignment)
        if (p.sent != alignmentGap && p.sent != ' ' && p.typed != p.sent) missed.push_back(p.sent);
    return missed;
}

// Extra characters count as errors although they do not appear among the missed ones, so the error
// count can be higher than the length of that list.
void recordRun(const GradedRun& run, std::string_view detail) {
    const CopyGrade& g = run.grade;
    recordGradedExercise(ExerciseKind::typedCopy, detail, sendingSpeed(g.sent, run.seconds), g.sent,
                         run.seconds, g.wrong + g.missed + g.extra, missedCharacters(run));
    recordCharacters(ExerciseKind::typedCopy, copyCharacters(run.alignment));
}

// The text buffer holds the material: it is sent unseen, copied, graded.
void copyByTyping(std::string_view detail) {
    typedCopy.clear();
    drawTypingScreen();
    beginBand();
    sendPreamble();
    const TypedCopySending sending = sendForTypedCopy(takeTypedKey);
    // If Esc broke off the sending, the copy is already handed in and is graded without the
    // finishing step.
    if (lastKey != keyEsc) finishTypedCopy();
    noSound();
    const GradedRun run = gradeRun(sending.keyed, typedCopy, sending.seconds);
    recordRun(run, detail);
    showGradeSheet(run, "Typed copy of " + std::string(detail) + ", graded:");
    // Keys still waiting after the grade sheet would otherwise act as choices in the menu.
    discardWaitingKeys();
    lastKey = 'y';
}

// --- the material ---------------------------------------------------------------------------

void generatePoolGroups() {
    clearTextBuffer();
    generateGroups();
}

// Words or calls on lines like those of the groups, until the number of characters is reached.
void fillWithWords(std::string (*nextWord)()) {
    // Lines are numbered from 1, and characters counts the words without their spaces. The last
    // word may overshoot: with a count of 50 and 48 reached, a word of five letters ends at 53.
    clearTextBuffer();
    int line = 1, characters = 0;
    std::string text;
    while (characters < settings.groupCharCount) {
        const std::string word = nextWord();
        // The extra 1 is the space after the word. With 66 characters on the line, a word of five
        // fits exactly (72), while one of six starts a new line.
        if (text.size() + word.size() + 1 > wordLineLength) {
            textBuffer[line] = text;
            text.clear();
            // The full line is stored before this test, so when the buffer runs out only the word
            // in hand is lost.
            if (++line > textBufferLines) return;
        }
        text += word + " ";
        characters += static_cast<int>(word.size());
    }
    textBuffer[line] = text;
}

std::string nextCommonWord() {
    return std::string(randomCommonWord());
}
void fillWithCommonWords() {
    fillWithWords(nextCommonWord);
}
void fillWithCallsigns() {
    fillWithWords(makeCallsign);
}
// For a text file the buffer is already loaded when copyGenerated runs, so its making step is
// empty.
void nothingToMake() {}

void copyGenerated(void (*make)(), std::string_view detail) {
    clearWindow();
    announceGeneratedText(make);
    copyByTyping(detail);
}

void copyRandomGroups() {
    charPool = randomGroupPool();
    primaryStrength = 0;
    copyGenerated(generatePoolGroups, "random groups");
}

void copyLessonCharacters() {
    charPool = lessonTable[currentLesson];
    primaryStrength = 0;
    // A lesson without characters goes straight back to the menu, before anything is announced or
    // recorded.
    if (charPool.empty()) return;
    copyGenerated(generatePoolGroups, "lesson " + std::to_string(currentLesson));
}

constexpr TextDialogue copyTextDialogue = {"*.*", 37, "   L O A D  -  T E X T   "};

void copyTextFile() {
    // Cleared first, so that a nonzero status after the loading belongs to this file and not to an
    // earlier one.
    fileStatus = 0;
    clearWindow();
    loadTextFile(copyTextDialogue);
    if (fileStatus != 0) return;
    // A local string, because copyByTyping gets only a view of it and still uses it after the
    // sending.
    const std::string detail = shownFileName(fileName, fileName.size());
    copyGenerated(nothingToMake, detail);
}

void copyCallsigns() {
    copyGenerated(fillWithCallsigns, "callsigns");
}

void copyCommonWords() {
    copyGenerated(fillWithCommonWords, "common words");
}

// typedCopyMenu also calls this before it opens, so the menu starts from the same state as after
// an exercise.
void afterExercise() {
    discardOneKey();
    lastKey = 'y';
    noSound();
    clearWindow();
}

constexpr MenuRow typedCopyRows[] = {
    {'1', thenStay<copyRandomGroups>, afterExercise},
    {'2', thenStay<copyLessonCharacters>, afterExercise},
    {'3', thenStay<copyTextFile>, afterExercise},
    {'4', thenStay<copyCallsigns>, afterExercise},
    {'5', thenStay<copyCommonWords>, afterExercise},
    {'6', thenStay<characterDrill>, afterExercise},
    {'T', thenStay<toggleTypedRow>},
    {'W', thenStay<toggleWeakCharacters>},
    {'P', thenStay<toggleDrillPool>},
    {'L', thenStay<nextDrillTimeLimit>},
    {keyEsc, thenLeave<clearWindow>},
};

}  // namespace

void typedCopyMenu() {
    afterExercise();
    runMenu({.draw = drawTypedCopyMenu,
             .rows = typedCopyRows,
             .wait = KeyWait::keyThenPause,
             .functionKey = keyBarFunctionKey,
             .chosen = keyBarKeyChosen});
}
