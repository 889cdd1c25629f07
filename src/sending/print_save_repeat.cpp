#include "sending/print_save_repeat.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "band/band_conditions.h"
#include "base/program_state.h"
#include "base/screen_frame.h"
#include "base/title_box.h"
#include "morse/keying.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/models/cp437.h"
#include "platform/printer.h"
#include "platform/sound.h"
#include "platform/text_console.h"
#include "sending/text_sender.h"
#include "storage/disk_error.h"

namespace {

constexpr int boxColumn = 27;
constexpr int boxTop = 14;
constexpr int boxRows = 5;
constexpr int boxWidth = 31;
constexpr int groupLineLength = 72;  // a full line of generated groups
constexpr int readyPauseMs = 4000;
constexpr std::size_t fileNameInputLength = 255;
constexpr int printerReadyMask =
    printerTimeout | printerIoError | printerSelected | printerOutOfPaper;

using Box = std::array<std::string, boxRows>;

const Box& optionBox() {
    static const Box rows = {
        "╔═════════════════════════════╗"_cp,   "║      \"P\"  PRINT  TEXT       ║"_cp,
        "║      \"S\"  SAVE   TEXT       ║"_cp, "║      \"R\"  REPEAT TEXT       ║"_cp,
        "╚═════════════════════════════╝"_cp,
    };
    return rows;
}

const Box& readyBox() {
    static const Box rows = {
        "╔═════════════════════════════╗"_cp, "║                             ║"_cp,
        "║      Are you ready ???      ║"_cp, "║                             ║"_cp,
        "╚═════════════════════════════╝"_cp,
    };
    return rows;
}

struct PrinterMessage {
    int statusByte;
    const char* text;
};

constexpr const char* noPower = "Printer have no power!";
constexpr const char* paperOut = "Paper out!";
constexpr const char* notOnline = "Printer isn't ONLINE!";
constexpr const char* cableDisconnected = "Printercabel is disconnect!";

constexpr PrinterMessage printerMessages[] = {
    {16, noPower},           {136, noPower},
    {160, noPower},          {168, noPower},
    {176, noPower},          {192, noPower},
    {200, noPower},          {40, paperOut},
    {56, paperOut},          {184, paperOut},
    {0, notOnline},          {9, notOnline},
    {24, notOnline},         {1, cableDisconnected},
    {48, cableDisconnected}, {201, "The serial COM-Port isn't ready!"},
};
constexpr const char* otherPrinterMessage = "Printer isn't ready!";

// Set while the option loop runs; a repeated text's prompt then only asks for the box again.
bool optionsRunning = false;
bool optionsAgain = false;

struct OptionsRun {
    OptionsRun() { optionsRunning = true; }
    ~OptionsRun() { optionsRunning = false; }
    OptionsRun(const OptionsRun&) = delete;
    OptionsRun& operator=(const OptionsRun&) = delete;
};

void drawBox(const Box& rows) {
    for (int i = 0; i < boxRows; ++i) writeAt(boxColumn, boxTop + i, rows[i]);
}

// A text line as far as it fits into its row from the column on.
void writeTextLineAt(int column, int row, std::string_view line) {
    const std::size_t room =
        column >= 1 && column <= screenColumns ? screenColumns - column + 1 : 0;
    writeAt(column, row, line.substr(0, std::min(room, line.size())));
}

// The text lines under the box come back: rows 14 to 18 show lines 10 to 14.
void restoreTextUnderBox() {
    for (int row = boxTop; row < boxTop + boxRows; ++row) {
        writeAt(boxColumn, row, std::string(boxWidth, ' '));
        writeTextLineAt(sendColumn, row, textBuffer[row - 4]);
    }
}

void blankSheetRows() {
    for (int row = 4; row <= 23; ++row) writeAt(1, row, std::string(79, ' '));
}

bool printerReady(int statusByte) {
    return (statusByte & printerReadyMask) == printerSelected;
}

// A job the printer refused after a good status counts as an I/O error of a selected printer.
int statusAfterFailedJob() {
    const int status = printerStatus();
    return printerReady(status) ? (printerSelected | printerIoError) : status;
}

void writePleaseWait() {
    gotoXY(6, 21);
    deleteLine();
    deleteLine();
    std::string text = "Please wait !!!";
    text.resize(80, ' ');
    writeText(text);
}

// The printer's message for a status byte that failed the ready test.
std::string printerMessage(int statusByte) {
    for (const PrinterMessage& m : printerMessages) {
        if (m.statusByte == statusByte) return m.text;
    }
    return otherPrinterMessage;
}

// What a print sends: an empty line, then the text up to its last non-empty line.
std::vector<std::string> printout() {
    int last = textBufferLines;
    while (last > 0 && textBuffer[last].empty()) --last;
    std::vector<std::string> lines{""};
    for (int i = 1; i <= last; ++i) lines.push_back(textBuffer[i].str());
    return lines;
}

// Sends the text; nothing when it was printed, else the status byte that stopped it (which
// may be 0).
std::optional<int> printTextOnce() {
    const int status = printerStatus();
    if (!printerReady(status)) return status;
    if (!printLines(printout())) return statusAfterFailedJob();
    return std::nullopt;
}

}  // namespace

void afterTextOptions() {
    if (optionsRunning) {
        optionsAgain = true;
        return;
    }
    const OptionsRun run;
    for (;;) {
        drawBox(optionBox());
        waitForKeyAfterClicks();
        hideMouse();
        const KeyPress key = readKeyPress();
        lastKey = key.code;
        restoreTextUnderBox();
        if (isLetterKey(key, 'P')) {
            printText();
            continue;
        }
        if (isLetterKey(key, 'S')) {
            saveText();
            return;
        }
        if (!isLetterKey(key, 'R')) return;
        optionsAgain = false;
        repeatText();
        if (!optionsAgain) return;
    }
}

void printText() {
    blankSheetRows();
    const int column = textBuffer[1].size() == groupLineLength ? 6 : 1;
    for (int i = 1; i <= textBufferLines; ++i) writeTextLineAt(column, i + 4, textBuffer[i]);
    for (;;) {
        writePleaseWait();
        const std::optional<int> failure = printTextOnce();
        if (!failure) {
            gotoXY(6, 21);
            deleteLine();
            deleteLine();
            writeText("Press any key!");
            readKeyPress();
            return;
        }
        gotoXY(6, 21);
        writeLine("Printer-error Code No.:" + std::to_string(*failure) + " - " +
                  printerMessage(*failure));
        gotoXY(6, 22);
        deleteLine();
        deleteLine();
        writeLine("Press any key - \"R\" for repeat!");
        // A key typed during the wait was not meant for a prompt it never saw.
        discardWaitingKeys();
        if (!isLetterKey(readKeyPress(), 'R')) return;
    }
}

void saveText() {
    for (;;) {
        clearWindow();
        drawTitleBox(25, 3, "       S A V E  -  T E X T       ");
        gotoXY(5, 10);
        writeText("Please input the filename (phat):");
        const std::string name = readLine(fileNameInputLength);
        bool saved = false;
        if (!name.empty()) {
            TextFile file;
            createTextFile(file, cp437ToUtf8Text(name));
            for (int i = 1; i <= textBufferLines; ++i) writeTextLine(file, textBuffer[i]);
            closeTextFile(file);
            // A write that fails after the file was created is reported too, never shown as saved.
            reportDiskError();
            saved = fileStatus == 0;
        }
        writeAt(5, 15, saved ? "Text saved!" : "Text not save! \"R\" for Repeat!");
        writeAt(5, 21, "Press any key!");
        if (!isLetterKey(readKeyPress(), 'R')) break;
    }
    lastKey = ' ';
}

void repeatText() {
    sendRow = 4;
    sentChars = 0;
    drawBox(readyBox());
    delayMs(readyPauseMs);
    beginBand();
    sendPreamble();
    blankSheetRows();
    sendText();
}
