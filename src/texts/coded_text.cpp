/*
 * Lets the user pick a code file, load it into the text buffer, or write the buffer out as one.
 * The chosen name travels in the global fileName and the outcome in fileStatus. Loading reads into
 * a separate record first and takes it over only when no error was reported. In master mode a code
 * is then asked for, and the matching one shows the text in clear.
 */
#include "texts/coded_text.h"

#include <optional>
#include <string>

#include "base/program_state.h"
#include "base/screen_frame.h"
#include "base/settings.h"
#include "base/title_box.h"
#include "platform/installation.h"
#include "platform/keyboard.h"
#include "platform/models/cp437.h"
#include "platform/text_console.h"
#include "storage/disk_error.h"
#include "texts/code_file.h"
#include "texts/file_chooser.h"

namespace {

// The typed characters never reach the screen: each shows as a space in the background
// colour, so the cursor still moves as the code is typed.
std::string readHiddenLine(std::size_t maxLength) {
    std::string line;
    for (;;) {
        const KeyPress key = readKeyPress();
        // Extended keys carry no character, so they are neither stored nor echoed.
        if (key.extended) continue;
        if (key.code == keyEnter) break;
        if (key.code == keyBackspace) {
            if (!line.empty()) {
                line.pop_back();
                // Steps back, blanks the cell and steps back again, so the cursor stays in line
                // with the stored length.
                writeText("\b \b");
            }
        } else if (key.code >= ' ' && line.size() < maxLength) {
            // Input past maxLength and other control codes are dropped without an echo.
            line.push_back(static_cast<char>(key.code));
            writeText(" ");
        }
    }
    writeLine();
    return line;
}

void drawLoadCodeDialogue() {
    // Runs before a file is chosen, so the old text is gone even if the choice is abandoned or the
    // read fails.
    clearTextBuffer();
    clearWindow();
    fileStatus = 0;
    drawTitleBox(34, 2, "   E N C O D I N G  -  T E X T    ");
}

void putIntoEffect(const CodeFile& code) {
    settings.speedCpm = code.speedCpm;
    settings.letterSpace = code.letterSpace;
    settings.speedStep = code.speedStep;
    textBuffer = code.lines;
}

CodeFile codeOfTextBuffer() {
    CodeFile code;
    code.dotUnit = settings.dotUnit;
    code.speedCpm = settings.speedCpm;
    code.letterSpace = settings.letterSpace;
    code.speedStep = settings.speedStep;
    code.lines = textBuffer;
    return code;
}

}  // namespace

// Repeats until a name with the COD extension is chosen, and gives false on an error or an empty
// name. The dialogue is drawn again on every turn because the message and the chooser have used
// the screen.
bool chooseCodeFile(void (*drawDialogue)()) {
    for (;;) {
        drawDialogue();
        fileMask = "*.cod";
        chooseFile();
        if (fileStatus != 0) return false;
        if (fileName.empty()) {
            // An empty name counts as error 2, the number listed as "File not found".
            fileStatus = 2;
            return false;
        }
        if (hasCodeExtension(fileName)) return true;
        gotoXY(5, 17);
        writeLine("Die Endung muß \".COD\" heißen!!!"_cp);
        lastKey = readKeyPress().code;
        fileStatus = 2;
    }
}

void codeTextFile() {
    clearWindow();
    // Copied before fileName is overwritten, since the message shows both names.
    const std::string textName = fileName.str();
    fileName = codeFileName(textName);
    writeGlyphsAt(5, 5,
                  "The file \"" + shownFileName(textName, textName.size()) + "\" called now \"" +
                      shownFileName(fileName, fileName.size()) + "\"");
    writeLine();
    readKeyPress();
    writeCodeFile(fileName.str(), codeOfTextBuffer());
    reportDiskError();
}

void loadCodeFile() {
    if (!chooseCodeFile(drawLoadCodeDialogue)) return;
    // Kept apart from the live settings: after an error they stay as they were and the text buffer
    // stays empty.
    const CodeFile code = readCodeFile(fileName.str());
    reportDiskError();
    if (fileStatus == 0) putIntoEffect(code);
    // The stored speed is used, not the stored dot unit, so the text comes at the same
    // characters per minute whatever this machine's timing factor.
    recomputeDotUnit();
    drawScreenFrame();
    if (masterMode == 'M') askMasterCode();
}

void askMasterCode() {
    writeLine("Meisterfunktionen:");
    // Text and background share one colour while the code is typed; the normal colour has to come
    // back before anything else is written.
    setTextColor(settings.textBackColor);
    const std::string typed = readHiddenLine(accessCodeInputLength);
    setTextColor(settings.textColor);
    const std::optional<std::string> code = usableAccessCode(installation().accessCode);
    // Without a usable code in the installation no input matches, not even an empty line.
    if (code && typed == *code) runMasterView();
    clearWindow();
}

void runMasterView() {
    clearWindow();
    // Stays false after the view closes; nothing here restores it.
    hiddenText = false;
    for (int i = 1; i <= textBufferLines; ++i) writeAt(1, i, textBuffer[i]);
    // Holds the text on screen, since askMasterCode clears the window as soon as this returns.
    lastKey = readKeyPress().code;
}
