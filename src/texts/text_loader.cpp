#include "texts/text_loader.h"

#include "base/program_state.h"
#include "base/title_box.h"
#include "platform/keyboard.h"
#include "platform/text_console.h"
#include "storage/disk_error.h"
#include "texts/file_chooser.h"

namespace {

// Opens and reads the chosen file; fileStatus holds the result.
void readChosenFile() {
    fileStatus = 0;
    TextFile file;
    openTextFile(file, fileName.str());
    if (!diskErrorPending()) {
        readTextLines(file);
        closeTextFile(file);
        // A text broken off by a read error is not kept half.
        if (diskErrorPending()) clearTextBuffer();
    }
    reportDiskError();
}

bool askRepeat() {
    gotoXY(1, 8);
    writeText("Any key  -  \"R\" for repeat this!");
    clearToEndOfLine();  // the rest of the error report's line
    writeLine();
    const KeyPress key = readKeyPress();
    lastKey = key.code;
    return isLetterKey(key, 'R');
}

// Sets fileMask and fileStatus 0, clears the work window and draws the title box at rows 2-4.
void drawTextDialogue(const TextDialogue& dialogue) {
    fileMask = dialogue.mask;
    fileStatus = 0;
    clearWindow();
    drawTitleBox(dialogue.titleColumn, 2, dialogue.title);
}

}  // namespace

void readTextLines(TextFile& file) {
    clearTextBuffer();
    for (int line = 1; line <= textBufferLines && !textFileAtEnd(file); ++line) {
        const std::string text = readTextLine(file, textLineLength);
        if (text.find('\0') != std::string::npos) {
            raiseDiskError(dosReadFault);
            return;
        }
        textBuffer[line] = text;
    }
}

void loadTextFile(const TextDialogue& dialogue) {
    for (;;) {
        // Also after the error report: the chooser draws over what the window shows.
        drawTextDialogue(dialogue);
        chooseFile();
        if (fileStatus != 0) return;
        readChosenFile();
        if (fileStatus == 0 || !askRepeat()) return;
    }
}
