/*
 * Lets the user pick a text and background colour for one of two areas and stores them in
 * settings. choosePair yields a ColourPair, whose member pointers tell the rest of the flow which
 * two fields to read and write. Both numbers must be entered before anything is stored, so Esc at
 * a prompt changes no setting. A hard-to-read pair is stored first and taken back if
 * confirmColours says no.
 */
#include "setup/colour_setup.h"

#include <cstdint>
#include <string>

#include "base/screen_frame.h"
#include "base/settings.h"
#include "base/title_box.h"
#include "platform/keyboard.h"
#include "platform/models/cp437.h"
#include "platform/text_console.h"
#include "setup/setup_screen.h"

namespace {

constexpr int textColours = 16;
constexpr int backgroundColours = 8;
constexpr int gridTopRow = 6;
constexpr int gridColumn = 17;
constexpr int cellWidth = 3;
constexpr int rowLabelColumn = 15;
constexpr int samplePageRepeats = 9;
constexpr int firstSampleCode = 33, lastSampleCode = 254;
// The confirmation box: screen columns 10..73, rows 10..14, yellow on blue.
constexpr int boxLeft = 10, boxTop = 10, boxRight = 73, boxBottom = 14;
constexpr int boxTextColor = 14, boxBackColor = 1;

struct ColourPair {
    std::int16_t Settings::*text;
    std::int16_t Settings::*back;
    const char* title;
};

const ColourPair infoPair{&Settings::infoTextColor, &Settings::infoBackColor,
                          "   Change color INFO-TEXT"};
const ColourPair workPair{&Settings::textColor, &Settings::textBackColor,
                          "Change color text and background"};

struct Colours {
    int text, back;
};

void select(Colours c) {
    setTextColor(c.text);
    setTextBackground(c.back);
}

bool isDigitIn(int key, char low, char high) {
    return key >= low && key <= high;
}

// Reads a key; an extended key is read whole and gives 0, which no prompt accepts.
int readPromptKey() {
    const int key = readKey();
    // The second code must be taken too, or the next prompt would read it as an ordinary key.
    if (key == keyExtended) readKey();
    return key;
}

// 0 on Esc, else the chosen pair.
const ColourPair* choosePair() {
    for (;;) {
        drawTitleBox(20, 4, "       C O L O R   S E T U P         ");
        writeLineAt(10, 10, "1. Infotext");
        writeLineAt(10, 11, "2. Text and background ?");
        writeLineAt(10, 15, "Esc");
        const int key = readPromptKey();
        if (key == keyEsc) return nullptr;
        if (key == '1') return &infoPair;
        if (key == '2') return &workPair;
    }
}

std::string twoDigits(int n) {
    // Holds for 0 to 99: 7 gives 07 and 15 gives 15.
    return std::string(1, char('0' + n / 10)) + char('0' + n % 10);
}

void drawSampleGrid(Colours labels) {
    writeAt(16, 19, "Esc");
    writeAt(36, 4, "Textcolor");
    writeAt(7, 8, "Back-");
    writeAt(7, 9, "ground-");
    writeAt(7, 10, "color");
    std::string header;
    for (int t = 0; t < textColours; ++t) header += twoDigits(t) + " ";
    writeAt(17, 5, header);
    for (int b = 0; b < backgroundColours; ++b) {
        const int row = gridTopRow + b;
        for (int t = 0; t < textColours; ++t) {
            select({t, b});
            writeAt(gridColumn + cellWidth * t, row, " M ");
        }
        // Each cell has changed the colours, so the label colours are put back before the row
        // number and for the prompts after the grid.
        select(labels);
        // Shown one higher than the stored colour, matching the 1 to 8 that readBackground
        // accepts.
        writeAt(rowLabelColumn, row, " " + std::to_string(b + 1));
        writeLine();
    }
}

// The text colour 00..15 as two digits; -1 on Esc.
int readTextColour() {
    int first = 0;
    for (;;) {
        writeAt(15, 15, " Textcolor        00-15 : ");
        first = readPromptKey();
        if (first == keyEsc) return -1;
        if (first == '0' || first == '1') break;
    }
    writeText(std::string(1, char(first)));
    // After 1 only 0 to 5 may follow, which keeps the number at 15 or below: 1 then 4 gives 14.
    const char highest = first == '0' ? '9' : '5';
    for (;;) {
        const int second = readPromptKey();
        if (second == keyEsc) return -1;
        if (!isDigitIn(second, '0', highest)) continue;
        writeText(std::string(1, char(second)));
        return 10 * (first - '0') + (second - '0');
    }
}

// The background 0..7, typed as 1..8 and never the text colour; -1 on Esc.
int readBackground(int text) {
    for (;;) {
        writeAt(15, 17, " Background color   1-8 : ");
        const int key = readPromptKey();
        if (key == keyEsc) return -1;
        // Key 3 means background 2 and is refused when the text is 2 as well, since such text
        // could not be seen.
        if (isDigitIn(key, '1', '8') && key - '1' != text) return key - '1';
    }
}

// Poor means neighbouring colour numbers, such as text 3 on background 2 or 4, and the pair 4 and
// 6 either way round. Equal numbers need no test because readBackground refuses them.
bool isPoorContrast(Colours c) {
    return c.text == c.back + 1 || c.text == c.back - 1 || (c.text == 6 && c.back == 4) ||
           (c.text == 4 && c.back == 6);
}

void writeSamplePage() {
    std::string sample;
    for (int code = firstSampleCode; code <= lastSampleCode; ++code) sample += char(code);
    for (int i = 0; i < samplePageRepeats; ++i) writeText(sample);
}

// Shows the box over the sample page; true when the user keeps the new colours.
bool confirmColours() {
    setWindow(boxLeft, boxTop, boxRight, boxBottom);
    select({boxTextColor, boxBackColor});
    clearWindow();
    writeLine(" ╔════════════════════════════════════════════════════════════╗"_cp);
    writeLine(" ║ These are the color of your choise!!! Do you want this     ║"_cp);
    writeLine(" ║ color???      Are you shure???      Then press any key ... ║"_cp);
    writeLine(" ║              Else press quick \"N\" for NO!!!                ║"_cp);
    // The box window has five rows; a line feed after the fifth would scroll the top border away.
    writeText(" ╚════════════════════════════════════════════════════════════╝"_cp);
    gotoXY(20, 3);
    // Only N or n rejects; Esc and extended keys count as yes.
    return upperCase(readPromptKey()) != 'N';
}

}  // namespace

void runColourSetup() {
    clearWindow();
    discardOneKey();
    const ColourPair* pair = choosePair();
    if (!pair) return;

    clearWindow();
    const Colours inUse{settings.textColor, settings.textBackColor};
    writeAt(27, 2, pair->title);
    // Kept for the undo; inUse holds the work window's colours, which can differ from these when
    // the info text is edited.
    const Colours previous{settings.*pair->text, settings.*pair->back};
    drawSampleGrid(inUse);

    const int text = readTextColour();
    if (text < 0) return;
    const int back = readBackground(text);
    if (back < 0) return;

    const Colours chosen{text, back};
    // Selected before clearWindow so that the window and the sample page appear in the new
    // colours.
    select(chosen);
    settings.*pair->text = static_cast<std::int16_t>(chosen.text);
    settings.*pair->back = static_cast<std::int16_t>(chosen.back);
    clearWindow();
    if (isPoorContrast(chosen)) {
        writeSamplePage();
        if (!confirmColours()) {
            settings.*pair->text = static_cast<std::int16_t>(previous.text);
            settings.*pair->back = static_cast<std::int16_t>(previous.back);
        }
    }
    drawScreenFrame();
}
