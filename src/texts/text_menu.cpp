#include "texts/text_menu.h"

#include <string_view>

#include "base/program_state.h"
#include "base/screen_frame.h"
#include "base/title_box.h"
#include "platform/keyboard.h"
#include "platform/text_console.h"
#include "practice/copy_sheets.h"
#include "progress/history.h"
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

struct TextLoad {
    int key;
    TextDialogue dialogue;
};

constexpr TextLoad textLoads[] = {
    {'1', {"*.*", 37, "   L O A D  -  T E X T   "}},
    {'2', {"*.klr", 35, " L O A D  -  N O R M A L   T E X T "}},
    {'3', {"*.qso", 35, "  L O A D   Q S O  -  T E X T   "}},
};
constexpr TextDialogue codingDialogue = {"*.*", 34, "  C O D I N G   A   T E X T    "};

constexpr int masterKey = 'M';  // capital only, not shown in the menu

void drawTextMenu() {
    selectWorkWindow();
    clearWindow();
    drawTitleBox(29, 2, "  T E X T  -  M E N U  ");
    for (const MenuItem& item : menuItems) writeAt(5, item.row, item.text);
}

bool isMenuKey(int key) {
    return (key >= '1' && key <= '6') || key == masterKey || key == keyEsc;
}

// Extended keys are read whole and ignored: their scan codes are no choices.
int readMenuKey() {
    for (;;) {
        const KeyPress key = readKeyPress();
        lastKey = key.code;
        if (!key.extended && isMenuKey(key.code)) return key.code;
    }
}

void loadAndSend(const TextLoad& load) {
    loadTextFile(load.dialogue);
    beginFileExercise(ExerciseKind::textFile, fileName);
    textCopySheet();
}

void codeAText() {
    loadTextFile(codingDialogue);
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

void runChoice(int key) {
    for (const TextLoad& load : textLoads) {
        if (load.key == key) loadAndSend(load);
    }
    switch (key) {
        case '4':
            codeAText();
            break;
        case '5':
            sendCodedText();
            break;
        case masterKey:
            sendCodedTextAsMaster();
            break;
        case '6':
            verifyCopy();
            hiddenText = false;
            break;
        default:
            break;
    }
}

}  // namespace

void showTextMenu() {
    for (;;) {
        drawTextMenu();
        hiddenText = false;
        const int key = readMenuKey();
        if (key == keyEsc) {
            lastKey = ' ';
            return;
        }
        runChoice(key);
    }
}
