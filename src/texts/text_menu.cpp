#include "texts/text_menu.h"

#include <string_view>

#include "base/menu.h"
#include "base/program_state.h"
#include "base/screen_frame.h"
#include "base/title_box.h"
#include "platform/keyboard.h"
#include "platform/text_console.h"
#include "progress/history.h"
#include "sending/copy_sheets.h"
#include "texts/coded_text.h"
#include "texts/text_loader.h"
#include "texts/verifier.h"

namespace {

struct MenuItem {
    int row;
    const char* text;
};

constexpr MenuItem menuItems[] = {
    {8, "1. Load any text file"},           {9, "2. Load normal text...(*.klr)"},
    {10, "3. Load QSO-text...   (*.qso) "}, {13, "4. Coding a text "},
    {14, "5. Load a text with a code"},     {15, "6. Verify your text with the code-text"},
};

constexpr TextDialogue anyText = {"*.*", 37, "   L O A D  -  T E X T   "};
constexpr TextDialogue normalText = {"*.klr", 35, " L O A D  -  N O R M A L   T E X T "};
constexpr TextDialogue qsoText = {"*.qso", 35, "  L O A D   Q S O  -  T E X T   "};
constexpr TextDialogue codingDialogue = {"*.*", 34, "  C O D I N G   A   T E X T    "};

constexpr int masterKey = 'M';  // capital only, not shown in the menu

void drawTextMenu() {
    selectWorkWindow();
    clearWindow();
    drawTitleBox(29, 2, "  T E X T  -  M E N U  ");
    for (const MenuItem& item : menuItems) writeAt(5, item.row, item.text);
}

template <const TextDialogue& dialogue>
void loadAndSend() {
    loadTextFile(dialogue);
    beginFileExercise(ExerciseKind::textFile, fileName);
    textCopySheet();
}

void codeAText() {
    loadTextFile(codingDialogue);
    // fileStatus is not 0 when the user left the chooser with Esc or no file matched; then there
    // is no new text to code.
    if (fileStatus == 0) codeTextFile();
}

void sendCodedText() {
    loadCodeFile();
    beginFileExercise(ExerciseKind::codedText, fileName);
    hiddenText = true;
    textCopySheet();
    hiddenText = false;
}

// The master key: the access code opens the master view, whose Esc sends nothing; a wrong
// code sends the text hidden as key 5 does. The master mode ends with the operation.
void sendCodedTextAsMaster() {
    masterMode = 'M';
    hiddenText = true;
    loadCodeFile();
    beginFileExercise(ExerciseKind::codedText, fileName);
    if (lastKey != keyEsc) textCopySheet();
    hiddenText = false;
    masterMode = ' ';
}

void verifyTheCopy() {
    verifyCopy();
    hiddenText = false;
}

void leaveWithSpace() {
    lastKey = ' ';
}

// Keys with no row are passed over without redrawing; the master key is a capital only.
constexpr MenuRow textRows[] = {
    {'1', thenStay<loadAndSend<anyText>>},
    {'2', thenStay<loadAndSend<normalText>>},
    {'3', thenStay<loadAndSend<qsoText>>},
    {'4', thenStay<codeAText>},
    {'5', thenStay<sendCodedText>},
    {'6', thenStay<verifyTheCopy>},
    {masterKey, thenStay<sendCodedTextAsMaster>},
    {keyEsc, thenLeave<leaveWithSpace>},
};

}  // namespace

void runTextMenu() {
    hiddenText = false;
    runMenu({.draw = drawTextMenu,
             .rows = textRows,
             .keyCase = KeyCase::exactCase,
             .redrawAfterNoRow = false});
}
