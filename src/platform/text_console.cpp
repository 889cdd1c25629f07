/*
 * Applies each console call to the one ConsoleModel the program shares. Nothing here draws: the
 * model reaches the machine when a delay function presents screen(), so text written since then is
 * still waiting.
 */
#include "platform/text_console.h"

namespace {
ConsoleModel theScreen;
}

ConsoleModel& screen() {
    return theScreen;
}

void setWindow(int left, int top, int right, int bottom) {
    modelSetWindow(theScreen, left, top, right, bottom);
}
void clearWindow() {
    modelClearWindow(theScreen);
}
void gotoXY(int x, int y) {
    modelGotoXY(theScreen, x, y);
}
int whereX() {
    return theScreen.cursorX;
}
int whereY() {
    return theScreen.cursorY;
}
void setTextColor(int color) {
    modelSetForeground(theScreen, color);
}
void setTextBackground(int color) {
    modelSetBackground(theScreen, color);
}
void writeText(std::string_view cp437) {
    modelWrite(theScreen, cp437);
}
void writeLine(std::string_view cp437) {
    modelWriteLine(theScreen, cp437);
}
void writeAt(int x, int y, std::string_view cp437) {
    // Moves the shared cursor, and the text is written from there; the earlier position is not
    // restored.
    gotoXY(x, y);
    writeText(cp437);
}
void writeGlyphsAt(int x, int y, std::string_view cp437) {
    gotoXY(x, y);
    modelWriteGlyphs(theScreen, cp437);
}
void deleteLine() {
    modelDeleteLine(theScreen);
}
void clearToEndOfLine() {
    modelClearToEndOfLine(theScreen);
}
