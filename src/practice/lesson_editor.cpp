/*
 * Shows the lesson list and lets the user retype the characters of a lesson or the punctuation
 * set. runLessonEditor redraws the list after each edit, so it shows the new values, and
 * typeCharacters does the input for both kinds. The edits go straight into the global lessonTable
 * and settings; nothing is written to disk here.
 */
#include "practice/lesson_editor.h"

#include <string>

#include "base/settings.h"
#include "base/title_box.h"
#include "platform/bounded_string.h"
#include "platform/keyboard.h"
#include "platform/text_console.h"

namespace {

constexpr int listColumn = 24;
constexpr int firstLesson = 1, lastLesson = 9;

struct CodeHint {
    int column, row;
    const char* text;
};

const CodeHint punctuationHints[] = {
    {28, 7, ". : .-.-.-"},  {43, 7, "- : -....-"},  {28, 8, ", : --..--"},  {43, 8, ": : ---..."},
    {28, 9, "/ : -..-."},   {43, 9, "\" : .-..-."}, {28, 10, "? : ..--.."}, {43, 10, "' : .----."},
    {28, 11, "( : -.--.-"}, {43, 11, "; : -.-.-."}, {28, 12, "= : -...-"},  {43, 12, "_ : ..--.-"},
};

// Where the typed characters stand and how wide Backspace blanks behind them.
struct CharacterField {
    int column, row;
    int clearWidth;
};

// Column 45 follows the forty-character prompt that editLesson writes from column 5.
const CharacterField lessonField{45, 7, 7};
const CharacterField punctuationField{55, 16, 21};

// Types a new value into text: every key but Enter, Esc and Backspace is taken (a..z in capitals),
// the input ends by itself when the text is full. Esc gives the old value back. Extended keys
// are read whole and left out, so no scan code turns into a character.
template <std::size_t Max>
void typeCharacters(BoundedString<Max>& text, const CharacterField& field) {
    // The text is edited in place, so this copy is what Esc brings back. Enter keeps what has been
    // typed so far, and pressed at once it leaves the text empty.
    const BoundedString<Max> old = text;
    text.clear();
    while (!text.full()) {
        const int key = upperCase(readKey());
        if (key == keyEnter) return;
        if (key == keyEsc) {
            text = old;
            return;
        }
        if (key == keyExtended) {
            // The second read takes the scan code out of the queue, which would otherwise be taken
            // as a typed character on the next pass.
            readKey();
        } else if (key == keyBackspace) {
            if (!text.empty()) {
                text.removeLast();
                // Writing the shorter text alone would leave the removed character on the screen,
                // so the field is blanked before it is rewritten below.
                writeAt(field.column, field.row, std::string(field.clearWidth, ' '));
            }
        } else {
            text.append(static_cast<char>(key));
        }
        writeAt(field.column, field.row, text);
    }
}

void editLesson(int n) {
    const std::string number = std::to_string(n);
    // The old value is written before typeCharacters clears the entry, so it stays in view while
    // the new one is typed.
    writeAt(5, 5, "Lesson " + number + " :  " + lessonTable[n].str());
    writeAt(5, 10, "ESC - break without change");
    writeAt(5, 7, "Input the new letters (max. 6 letters): ");
    typeCharacters(lessonTable[n], lessonField);
}

void editPunctuation() {
    writeAt(31, 2, "PUNCTUATION");
    writeAt(29, 5, "Posible punctuation:");
    for (const CodeHint& hint : punctuationHints) writeAt(hint.column, hint.row, hint.text);
    writeAt(5, 14, "Punctuation setting in this time: " + settings.punctuationSet.str());
    writeAt(5, 16, "Please input the new punctuation           : ");
    writeAt(5, 22, "Esc - Exit without changing");
    typeCharacters(settings.punctuationSet, punctuationField);
}

void drawLessonList() {
    drawTitleBox(25, 2, "   change lesson    ");
    for (int n = firstLesson; n <= lastLesson; ++n) {
        const std::string number = std::to_string(n);
        // Lessons 1 to 9 stand in rows 6 to 14.
        writeAt(listColumn, 5 + n,
                number + ". lesson  " + number + "    (" + lessonTable[n].str() + ")");
    }
    writeAt(listColumn, 16, "0. punctuation     (" + settings.punctuationSet.str() + ")");
    writeAt(listColumn, 20, "Choise the lesson to change!");
    writeAt(listColumn, 18, "Esc");
    gotoXY(listColumn, 18);
}

}  // namespace

void runLessonEditor() {
    for (;;) {
        clearWindow();
        drawLessonList();
        const int key = readKey();
        if (key == keyEsc) break;
        // The scan code is read and dropped, so the next pass can't take it for a menu choice.
        if (key == keyExtended) readKey();
        if (key >= '0' + firstLesson && key <= '0' + lastLesson) {
            clearWindow();
            // The digit gives the table index: the key 3 edits lessonTable[3].
            editLesson(key - '0');
        } else if (key == '0') {
            clearWindow();
            editPunctuation();
        }
    }
    clearWindow();
}
