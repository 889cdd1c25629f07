// The 80 x 25 text screen as the PC had it: cells of a CP437 byte and an attribute, a current
// window, a cursor and current colours. Pure code; both machines show this grid.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

constexpr int screenColumns = 80;
constexpr int screenRows = 25;

// Attribute byte: bits 0-3 foreground, 4-6 background, 7 blink.
constexpr std::uint8_t attributeBlink = 0x80;
constexpr int blinkColor = 128;  // added to a foreground colour: that colour, blinking

inline int foregroundOf(std::uint8_t attribute) {
    return attribute & 0x0F;
}
inline int backgroundOf(std::uint8_t attribute) {
    return (attribute >> 4) & 0x07;
}
inline bool blinkOf(std::uint8_t attribute) {
    return (attribute & attributeBlink) != 0;
}

struct Cell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = 0x07;
    bool operator==(const Cell&) const = default;
};

struct ConsoleWindow {
    int left = 1, top = 1, right = screenColumns, bottom = screenRows;  // screen coordinates
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

struct ConsoleModel {
    std::array<std::array<Cell, screenColumns>, screenRows> cells{};
    ConsoleWindow window;
    int cursorX = 1;  // relative to the window, from 1
    int cursorY = 1;
    std::uint8_t attribute = 0x07;
    // Counts every change of the grid, so a machine can tell whether it must redraw.
    std::uint64_t changes = 0;

    const Cell& at(int column, int row) const { return cells[row - 1][column - 1]; }
};

// A window outside the screen or with its corners in the wrong order has no effect.
void modelSetWindow(ConsoleModel& m, int left, int top, int right, int bottom);
void modelClearWindow(ConsoleModel& m);
// A position outside the current window has no effect.
void modelGotoXY(ConsoleModel& m, int x, int y);
void modelSetForeground(ConsoleModel& m, int color);  // 0..15, + blinkColor for blink
void modelSetBackground(ConsoleModel& m, int color);  // 0..7
// Writes CP437 bytes at the cursor; CR, LF, BS and BEL act as control codes; output wraps at
// the window's right edge and scrolls the window below its last row.
void modelWrite(ConsoleModel& m, std::string_view cp437);
void modelWriteLine(ConsoleModel& m, std::string_view cp437);
// The same with every byte shown as its glyph: for names that come from outside (a file name
// may hold a line feed or a bell), which must never act on the screen.
void modelWriteGlyphs(ConsoleModel& m, std::string_view cp437);
void modelDeleteLine(ConsoleModel& m);
void modelClearToEndOfLine(ConsoleModel& m);
