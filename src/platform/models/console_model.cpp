/*
 * Applies a stream of bytes and cursor commands to the text grid. The write functions funnel into
 * putCharacter and lineFeedOnce, which wrap and scroll inside the current window, and cellAt turns
 * window positions into grid indices. Blanked cells take the current attribute, so colours must be
 * set before clearing. Changes to cells raise the change counter, while pure cursor moves leave it
 * alone.
 */
#include "platform/models/console_model.h"

namespace {

constexpr char bell = 7;
constexpr char backspace = 8;
constexpr char lineFeed = 10;
constexpr char carriageReturn = 13;

Cell& cellAt(ConsoleModel& m, int x, int y) {
    // Window edges and x, y both count from 1, hence the 2: with window.top 5, y 1 gives index 4.
    // Nothing is range-checked, so callers must stay inside the window.
    return m.cells[m.window.top + y - 2][m.window.left + x - 2];
}

void blankRow(ConsoleModel& m, int y) {
    for (int x = 1; x <= m.window.width(); ++x) cellAt(m, x, y) = {' ', m.attribute};
}

void scrollUp(ConsoleModel& m) {
    for (int y = 1; y < m.window.height(); ++y) {
        // Copying from the top down reads each source row before it is overwritten.
        for (int x = 1; x <= m.window.width(); ++x) cellAt(m, x, y) = cellAt(m, x, y + 1);
    }
    blankRow(m, m.window.height());
    ++m.changes;
}

void lineFeedOnce(ConsoleModel& m) {
    if (m.cursorY < m.window.height()) {
        ++m.cursorY;
    } else {
        scrollUp(m);
    }
}

void putCharacter(ConsoleModel& m, char c) {
    cellAt(m, m.cursorX, m.cursorY) = {static_cast<std::uint8_t>(c), m.attribute};
    ++m.changes;
    // The wrap happens at once, not at the next character, so filling the bottom right cell
    // scrolls the window.
    if (m.cursorX < m.window.width()) {
        ++m.cursorX;
    } else {
        m.cursorX = 1;
        lineFeedOnce(m);
    }
}

}  // namespace

void modelSetWindow(ConsoleModel& m, int left, int top, int right, int bottom) {
    if (left < 1 || top < 1 || right > screenColumns || bottom > screenRows) return;
    if (left > right || top > bottom) return;
    m.window = {left, top, right, bottom};
    m.cursorX = 1;
    m.cursorY = 1;
}

void modelClearWindow(ConsoleModel& m) {
    for (int y = 1; y <= m.window.height(); ++y) blankRow(m, y);
    m.cursorX = 1;
    m.cursorY = 1;
    ++m.changes;
}

void modelGotoXY(ConsoleModel& m, int x, int y) {
    if (x < 1 || y < 1 || x > m.window.width() || y > m.window.height()) return;
    m.cursorX = x;
    m.cursorY = y;
}

void modelSetForeground(ConsoleModel& m, int color) {
    // Bit 7 comes from the colour too: 132 on attribute 0x07 gives 0x84, and a colour without 128
    // ends blinking.
    m.attribute = static_cast<std::uint8_t>((m.attribute & 0x70) | (color & 0x8F));
}

void modelSetBackground(ConsoleModel& m, int color) {
    m.attribute = static_cast<std::uint8_t>((m.attribute & 0x8F) | ((color & 0x07) << 4));
}

void modelWrite(ConsoleModel& m, std::string_view cp437) {
    for (char c : cp437) {
        switch (c) {
            case carriageReturn:
                m.cursorX = 1;
                break;
            case lineFeed:
                lineFeedOnce(m);
                break;
            case backspace:
                if (m.cursorX > 1) --m.cursorX;
                break;
            case bell:
                break;
            default:
                putCharacter(m, c);
        }
    }
}

void modelWriteGlyphs(ConsoleModel& m, std::string_view cp437) {
    for (char c : cp437) putCharacter(m, c);
}

void modelWriteLine(ConsoleModel& m, std::string_view cp437) {
    modelWrite(m, cp437);
    modelWrite(m, "\r\n");
}

void modelDeleteLine(ConsoleModel& m) {
    // With the cursor on the last row nothing moves up and that row is just blanked.
    for (int y = m.cursorY; y < m.window.height(); ++y) {
        for (int x = 1; x <= m.window.width(); ++x) cellAt(m, x, y) = cellAt(m, x, y + 1);
    }
    blankRow(m, m.window.height());
    ++m.changes;
}

void modelClearToEndOfLine(ConsoleModel& m) {
    for (int x = m.cursorX; x <= m.window.width(); ++x)
        cellAt(m, x, m.cursorY) = {' ', m.attribute};
    ++m.changes;
}
