/*
 * Compares a typed copy with the code file it belongs to and turns the number of mismatches into
 * one verdict line. The steps of verifyCopy run in a fixed order, and fileStatus is the signal
 * they share: anything but 0 after choosing or reading a file ends the run without a verdict. The
 * code text stays in its own CodeFile, since reading the copy refills textBuffer. The results are
 * recorded before the verdict waits for a key.
 */
#include "texts/verifier.h"

#include <algorithm>
#include <array>

#include "base/program_state.h"
#include "base/settings.h"
#include "base/title_box.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/text_console.h"
#include "progress/history.h"
#include "sending/copy_grading.h"
#include "storage/disk_error.h"
#include "texts/code_file.h"
#include "texts/coded_text.h"
#include "texts/file_chooser.h"
#include "texts/text_loader.h"

namespace {

// Positions 1..streamLength; the two after them stay spaces for the look-ahead and the
// shift at the end of the stream.
using Stream = std::array<char, streamLength + 3>;

// Element 0 stays a space that is not compared, so stream position i holds character i - 1 of the
// text.
Stream streamOf(std::string_view text) {
    Stream stream;
    stream.fill(' ');
    const std::size_t length = std::min<std::size_t>(text.size(), streamLength);
    std::copy_n(text.begin(), length, stream.begin() + 1);
    return stream;
}

struct Verdict {
    int upTo;  // the highest error count of the verdict
    const char* before;
    const char* after;
};

// The limits must ascend, because verdictLine takes the first row that fits: 3 errors pass the
// rows 0 and 2 and stop at 4. A null after means that the sentence shows no number.
constexpr Verdict verdicts[] = {
    {0, "Super!!! There is all right!", nullptr},
    {2, "Very good! There is only ", " errors in your text!"},
    {4, "Good! There is ", " errors in your text!"},
    {10, "There is ", " errors in the text! Please repeat this lesson!"},
    {50, "There is ", " errors in your text! Try again, try again, try again!"},
};
// Reached from 51 errors on; its upTo is not looked at.
constexpr Verdict wrongTextVerdict = {0, "?? There is ",
                                      " errors!!! I think it's the wrong text - check it???"};

std::string joinedLines(const TextBuffer& lines) {
    std::string text;
    for (int i = 1; i <= textBufferLines; ++i) text += lines[i].str();
    return text;
}

void blinkingPrompt(int row, const char* text) {
    setTextColor(settings.textColor + blinkColor);
    gotoXY(35, row);
    writeLine(text);
    setTextColor(settings.textColor);
}

constexpr const char* codePrompt = "At first load the text with code!";

void drawVerifyDialogue() {
    clearWindow();
    fileStatus = 0;
    drawTitleBox(33, 2, "      V E R I F Y  -  T E X T        ");
    blinkingPrompt(8, codePrompt);
}

// Reads the copy into the text buffer; false (reported) when it cannot be read.
bool loadCopy() {
    TextFile file;
    openTextFile(file, fileName.str());
    if (!diskErrorPending()) {
        readTextLines(file);
        closeTextFile(file);
    }
    reportDiskError();
    return fileStatus == 0;
}

void runVerdict(int errorCount) {
    clearWindow();
    drawTitleBox(22, 2, "   E R R O R   C H E C K I N G     ");
    gotoXY(2, 8);
    writeLine(verdictLine(errorCount));
    gotoXY(2, 22);
    writeLine("Press any key!");
    lastKey = readKeyPress().code;
}

}  // namespace

int countCopyErrors(std::string_view codeText, std::string_view copyText, std::string* missed) {
    Stream code = streamOf(codeText);
    const Stream copy = streamOf(copyText);
    const int codeLength = static_cast<int>(std::min<std::size_t>(codeText.size(), streamLength));
    int errors = 0;
    // Runs past the end of the shorter text, so surplus characters count too: "AB" copied as "ABC"
    // gives one error.
    for (int i = 1; i <= streamLength; ++i) {
        if (code[i] == copy[i]) continue;
        // Two following characters must fit, so one chance match is not taken for a missing space.
        const bool spaceLeftOut =
            code[i] == ' ' && code[i + 1] == copy[i] && code[i + 2] == copy[i + 1];
        if (spaceLeftOut) {
            // Closes the gap in the code text so that later positions line up again: "A BC"
            // against "ABC" becomes "ABC " at position 2, with no error.
            for (int j = i; j <= codeLength; ++j) code[j] = code[j + 1];
        } else {
            ++errors;
            // A mismatch at a space of the code text is counted but not listed, so missed can be
            // shorter than the count.
            if (missed != nullptr && code[i] != ' ') missed->push_back(code[i]);
        }
    }
    return errors;
}

std::string verdictLine(int errorCount) {
    const std::string n = std::to_string(errorCount);
    for (const Verdict& v : verdicts) {
        if (errorCount <= v.upTo) return v.after == nullptr ? v.before : v.before + n + v.after;
    }
    return wrongTextVerdict.before + n + wrongTextVerdict.after;
}

void verifyCopy() {
    if (!chooseCodeFile(drawVerifyDialogue)) return;
    // Saved now because the second chooseFile overwrites fileName with the copy's name.
    const std::string codeName = fileName.str();
    const CodeFile code = readCodeFile(codeName);  // its speed settings are not used
    reportDiskError();
    if (fileStatus != 0) return;
    gotoXY(35, 8);
    // Overwrites the first prompt with as many spaces as it has characters, since the window is
    // not cleared between the two choices.
    writeLine(std::string(std::string_view(codePrompt).size(), ' '));
    blinkingPrompt(19, "And now the text to verify!");
    fileMask = "*.*  ";
    chooseFile();
    if (fileStatus != 0) return;
    if (!loadCopy()) return;
    const std::string codeText = joinedLines(code.lines);
    std::string missed;
    const std::string copyText = joinedLines(textBuffer);
    const int errors = countCopyErrors(codeText, copyText, &missed);
    recordVerifiedCopy(codeName, static_cast<int>(codeText.size()), errors, missed);
    // What each character was taken for comes from the copy aligned by edit distance, not from
    // the count above: a copy shifted by one place would charge every later character.
    recordCharacters(ExerciseKind::verifiedCopy,
                     copyCharacters(alignCopy(normalizedCopy(codeText), normalizedCopy(copyText))));
    runVerdict(errors);
}
