// The text console as the program uses it: a window, a cursor, colours, text. Coordinates are
// relative to the current window, from 1.
#pragma once

#include <string_view>

#include "platform/models/console_model.h"

ConsoleModel& screen();  // the one screen of the program

void setWindow(int left, int top, int right, int bottom);
void clearWindow();
void gotoXY(int x, int y);
int whereX();
int whereY();
void setTextColor(int color);  // 0..15, + blinkColor to blink
void setTextBackground(int color);
void writeText(std::string_view cp437);
void writeLine(std::string_view cp437 = {});
void writeAt(int x, int y, std::string_view cp437);  // gotoXY, then writeText
// Every byte as its glyph, control codes too: for names the program did not write itself.
void writeGlyphsAt(int x, int y, std::string_view cp437);
void deleteLine();
void clearToEndOfLine();
