#include "texts/file_chooser.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/function_keys.h"
#include "base/program_state.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/models/cp437.h"
#include "platform/text_console.h"

namespace {

constexpr int helpColumn = 35;
constexpr int nameColumn = 7;
constexpr int currentRow = 12;
constexpr int firstListRow = 2;
constexpr int lastListRow = 22;
constexpr int pageStep = 10;
// The path line ends before the window's edge, so a long path never wraps.
constexpr std::size_t pathLineWidth = 80 - helpColumn;

// The chooser's function keys: speed, speed step, tone and letter space. An ordinary
// character with the same code (";" for F1) acts the same.
constexpr int chooserFunctionKeys[] = {scanF1, scanF2, scanF3,    scanF4,
                                       scanF5, scanF6, scanAltF1, scanAltF2};

struct FileList {
    std::vector<std::string> names;  // slot k (1..count) is names[k - 1]
    int top = 0;                     // slot top + 1 is the current name

    int count() const { return static_cast<int>(names.size()); }
    // Slot 0, negative slots and slots beyond the count are blank.
    std::string slot(int k) const { return k >= 1 && k <= count() ? names[k - 1] : std::string(); }
};

std::string withoutTrailingSpaces(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

// Filled with spaces to its full width, so that a shorter path leaves nothing of the one
// shown before ("*.*" after "*.cod").
std::string shownPath(const std::string& path) {
    std::string shown = "Path: " + utf8ToCp437(path).value_or(path);
    // Keep the end of a long path: the directory and the pattern.
    if (shown.size() > pathLineWidth)
        shown = "Path: ..." + shown.substr(shown.size() - (pathLineWidth - 9));
    shown.resize(pathLineWidth, ' ');
    return shown;
}

void drawHelp(const std::string& pattern) {
    writeGlyphsAt(helpColumn, 6, shownPath(expandPath(pattern)));
    writeLine();
    writeAt(helpColumn, 10, "\x1E         scroll up");
    writeAt(helpColumn, 11, "\x1F         scroll down");
    writeAt(helpColumn, 13, "Bild\x1E     scroll up fast");
    writeAt(helpColumn, 14, "Bild\x1F     scroll down fast");
    writeAt(helpColumn, 16, "»Enter«   Take this file"_cp);
    writeAt(helpColumn, 22, "ESC - EXIT without load a text.");
}

void runNoFilesNotice() {
    clearWindow();
    writeAt(4, 5, "No files found!");
    writeAt(5, 22, "Press any key!");
    readKeyPress();
    fileStatus = 1;
    lastKey = keyEsc;
}

void drawListRow(const FileList& list, int row) {
    writeAt(nameColumn, row, std::string(fileNameColumns, ' '));
    writeGlyphsAt(nameColumn, row,
                  shownFileName(list.slot(list.top + row - (currentRow - 1)), fileNameColumns));
}

void drawList(const FileList& list) {
    writeAt(2, currentRow, "===>");
    writeAt(20, currentRow, "<===");
    for (int row = currentRow; row <= lastListRow; ++row) drawListRow(list, row);
    fileName = list.slot(list.top + 1);
    for (int row = firstListRow; row < currentRow; ++row) drawListRow(list, row);
}

void applyMovement(FileList& list, int scanCode) {
    const int last = list.count() - 1;
    switch (scanCode) {
        case scanDown:
            list.top = std::min(list.top + 1, last);
            break;
        case scanUp:
            list.top = std::max(list.top - 1, 0);
            break;
        case scanPgDn:
            list.top = std::min(list.top + pageStep, last);
            break;
        case scanPgUp:
            list.top = std::max(list.top - pageStep, 0);
            break;
        default:
            break;
    }
}

// End, Home and the function keys look only at the code, however it came.
void applyCode(FileList& list, int code) {
    if (code == scanEnd) list.top = list.count() - 1;
    if (code == scanHome) list.top = 0;
    if (std::find(std::begin(chooserFunctionKeys), std::end(chooserFunctionKeys), code) !=
        std::end(chooserFunctionKeys)) {
        applyFunctionKey(code);
    }
}

}  // namespace

std::string shownFileName(std::string_view storedName, std::size_t width) {
    std::string shown = utf8ToCp437(storedName).value_or(std::string(storedName));
    if (shown.size() > width) shown.resize(width);
    return shown;
}

void chooseFile() {
    const std::string pattern = withoutTrailingSpaces(fileMask);
    drawHelp(pattern);
    FileList list;
    list.names = findFiles(pattern, fileListSlots);
    if (list.count() == 0) {
        runNoFilesNotice();
        return;
    }
    for (;;) {
        drawList(list);
        gotoXY(nameColumn, currentRow);
        const KeyPress key = readKeyPress();
        lastKey = key.code;
        if (key.extended) applyMovement(list, key.code);
        applyCode(list, key.code);
        if (key.code == keyEsc) {
            fileStatus = 1;
            return;
        }
        if (key.code == keyEnter) return;
    }
}
