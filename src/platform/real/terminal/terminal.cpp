#include "platform/real/terminal/terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <optional>
#include <string>

#include "platform/keyboard.h"
#include "platform/models/cp437.h"
#include "platform/real/process/monotonic_clock.h"
#include "platform/real/terminal/escape_sequence.h"
#include "platform/real/terminal/key_map.h"
#include "platform/real/terminal/mouse_tracker.h"

namespace {

// A lone Esc is delivered after this many milliseconds (curses waits for a sequence's rest).
constexpr int escapeDelayMs = 25;
constexpr int enlargeWaitMs = 100;

// PC palette order (bit 0 blue, bit 2 red) to the curses order (bit 0 red, bit 2 blue).
constexpr std::array<short, 16> pcToCurses = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// The model's cursor is relative to its window; the terminal's counts from 0 on the screen.
struct ScreenCursor {
    int column = -1, row = -1;
    bool operator==(const ScreenCursor&) const = default;
};

// A key code with the time it was taken from the terminal, on the monotonic clock.
struct QueuedKey {
    int code;
    std::int64_t arrivalNs;
};

struct TerminalState {
    bool open = false;
    bool sixteenColors = false;
    bool gone = false;
    bool redrawNeeded = true;
    std::uint64_t drawnChanges = 0;
    ScreenCursor drawnCursor;
    std::array<wchar_t, 256> glyphs{};
    std::deque<QueuedKey> keys;
    MouseTracker mouse;
};

TerminalState term;

bool localeIsUtf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

void chooseUtf8Locale() {
    std::setlocale(LC_ALL, "");
    if (!localeIsUtf8()) std::setlocale(LC_ALL, "C.UTF-8");
}

// A glyph the terminal would not show one column wide becomes '?', so columns never shift.
void buildGlyphs() {
    for (int b = 0; b < 256; ++b) {
        const auto g = static_cast<wchar_t>(cp437ToUnicode(static_cast<std::uint8_t>(b)));
        term.glyphs[b] = wcwidth(g) == 1 ? g : L'?';
    }
}

int pairOf(int fg, int bg) {
    if (term.sixteenColors) return 1 + bg * 16 + fg;
    const int i = bg * 8 + (fg & 7);
    // Pair 0 is the terminal default, made light grey on black below.
    return i == 0 ? 7 : i == 7 ? 0 : i;
}

void setUpColors() {
    if (!has_colors()) return;
    start_color();
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    term.sixteenColors = COLORS >= 16 && COLOR_PAIRS > 128;
    for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < 16; ++fg)
            if (const int p = pairOf(fg, bg); p > 0 && p < COLOR_PAIRS)
                init_pair(static_cast<short>(p), pcToCurses[term.sixteenColors ? fg : fg & 7],
                          pcToCurses[bg]);
}

void addFallbackKeys() {
    for (const auto& k : fallbackKeySequences())
        if (key_defined(k.bytes) == 0) define_key(k.bytes, k.cursesKey);
}

void setUpMouse() {
    mousemask(ALL_MOUSE_EVENTS, nullptr);
    mouseinterval(0);  // press and release stay two events: the held button is a Morse key
    // Curses merges reports that arrive in one read and then loses the second of two
    // releases (both paddles let go at once left the dash paddle held): the reports come
    // through as they are and are read here (escape_sequence), whichever encoding they use.
    keyok(KEY_MOUSE, FALSE);
}

bool screenLargeEnough() {
    return LINES >= screenRows && COLS >= screenColumns;
}

void drawCell(int row, int column, const Cell& cell) {
    const int fg = foregroundOf(cell.attribute), bg = backgroundOf(cell.attribute);
    attr_t attrs = blinkOf(cell.attribute) ? A_BLINK : A_NORMAL;
    if (!term.sixteenColors && fg >= 8) attrs |= A_BOLD;
    const wchar_t text[2] = {term.glyphs[cell.character], 0};
    cchar_t cc;
    setcchar(&cc, text, attrs, has_colors() ? static_cast<short>(pairOf(fg, bg)) : 0, nullptr);
    mvadd_wch(row, column, &cc);
}

ScreenCursor screenCursorOf(const ConsoleModel& m) {
    return {std::min(m.window.left + m.cursorX - 1, screenColumns) - 1,
            std::min(m.window.top + m.cursorY - 1, screenRows) - 1};
}

void showEnlargeRequest() {
    erase();
    const std::string text = "Please make the terminal at least 80 x 25 (it is " +
                             std::to_string(COLS) + " x " + std::to_string(LINES) + " now).";
    mvaddnstr(0, 0, text.c_str(), static_cast<int>(text.size()));
    refresh();
}

void takeMouseReport() {
    MEVENT ev;
    if (getmouse(&ev) == OK) applyMouseReport(term.mouse, ev.bstate, ev.x, ev.y);
}

void queueKey(const PcKey& key) {
    const std::int64_t now = monotonicClockNs();
    if (key.extended) term.keys.push_back({0, now});
    term.keys.push_back({key.code, now});
}

struct TerminalInput {
    bool isKeyCode = false;
    wint_t value = 0;
};

std::optional<TerminalInput> readInput() {
    wint_t ch = 0;
    const int rc = wget_wch(stdscr, &ch);
    if (rc == ERR) return std::nullopt;
    return TerminalInput{rc == KEY_CODE_YES, ch};
}

bool inputArrivesWithin(int ms) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    return poll(&p, 1, ms) > 0;
}

// curses returns a bare Esc when the characters after it make no key it knows. What follows
// at once is the rest of that sequence and is taken whole; nothing following is a lone Esc.
// Returns the input that ended the sequence without belonging to it (an Esc, a decoded key).
std::optional<TerminalInput> takeEscapeSequence() {
    std::u32string tail;
    for (;;) {
        std::optional<TerminalInput> in = readInput();
        if (!in && !tail.empty() && inputArrivesWithin(escapeDelayMs)) in = readInput();
        if (!in || in->isKeyCode || in->value == keyEsc) {
            if (tail.empty()) queueKey({false, keyEsc});
            return in;  // a sequence cut short is dropped with what came of it
        }
        tail.push_back(static_cast<char32_t>(in->value));
        const EscapeTail sequence = readEscapeTail(tail);
        if (!sequence.complete) continue;
        if (sequence.mouse) applyButtonReport(term.mouse, *sequence.mouse);
        return std::nullopt;
    }
}

// One input; an Esc may bring the input after its sequence back to be taken in turn.
std::optional<TerminalInput> takeInput(const TerminalInput& in) {
    if (in.isKeyCode && in.value == KEY_RESIZE) {
        term.redrawNeeded = true;
    } else if (in.isKeyCode && in.value == KEY_MOUSE) {
        takeMouseReport();
    } else if (!in.isKeyCode && in.value == keyEsc) {
        return takeEscapeSequence();
    } else if (const auto key = pcKeyFromTerminal(in.isKeyCode, in.value)) {
        queueKey(*key);
    }
    return std::nullopt;
}

// Takes what curses has decoded; false when nothing was waiting.
bool takeOneInput() {
    std::optional<TerminalInput> in = readInput();
    if (!in) return false;
    while (in) in = takeInput(*in);
    return true;
}

bool takeWaitingInput() {
    bool any = false;
    while (takeOneInput()) any = true;
    return any;
}

void waitForTerminal(int waitMs, int alsoWakeFd = -1) {
    pollfd p[] = {{STDIN_FILENO, POLLIN, 0}, {alsoWakeFd, POLLIN, 0}};
    const int n = poll(p, alsoWakeFd < 0 ? 1 : 2, waitMs);
    if (n > 0 && (p[0].revents & (POLLHUP | POLLERR | POLLNVAL))) term.gone = true;
}

}  // namespace

bool openTerminal() {
    chooseUtf8Locale();
    buildGlyphs();
    if (std::getenv("ESCDELAY") == nullptr) set_escdelay(escapeDelayMs);
    // newterm, unlike initscr, comes back on failure instead of ending the program.
    if (newterm(nullptr, stdout, stdin) == nullptr) return false;
    raw();  // Ctrl-C, Ctrl-Z and Ctrl-S are keys like any other
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    addFallbackKeys();
    setUpColors();
    setUpMouse();
    term.open = true;
    term.redrawNeeded = true;
    return true;
}

void closeTerminal() {
    if (!term.open) return;
    term.open = false;
    mousemask(0, nullptr);
    endwin();
}

void presentScreen(const ConsoleModel& m) {
    if (!term.open || term.gone) return;
    const ScreenCursor cursor = screenCursorOf(m);
    if (!term.redrawNeeded && m.changes == term.drawnChanges && cursor == term.drawnCursor) return;
    bool requestShown = false;
    while (!screenLargeEnough() && !term.gone) {
        if (!requestShown || term.redrawNeeded) showEnlargeRequest();
        requestShown = true;
        term.redrawNeeded = false;
        waitForTerminal(enlargeWaitMs);
        takeWaitingInput();
    }
    // After a resize the terminal may have lost or moved what curses believes it shows:
    // everything is sent again.
    if (term.redrawNeeded || requestShown) {
        erase();
        clearok(curscr, TRUE);
    }
    for (int r = 0; r < screenRows; ++r)
        for (int c = 0; c < screenColumns; ++c) drawCell(r, c, m.cells[r][c]);
    move(cursor.row, cursor.column);
    refresh();
    term.redrawNeeded = false;
    term.drawnChanges = m.changes;
    term.drawnCursor = cursor;
}

void readTerminalInput(int waitMs, int alsoWakeFd) {
    if (!term.open || term.gone) return;
    if (takeWaitingInput() || waitMs <= 0) return;
    waitForTerminal(waitMs, alsoWakeFd);
    takeWaitingInput();
}

bool terminalKeyWaiting() {
    return !term.keys.empty();
}

int takeTerminalKey() {
    const int code = term.keys.front().code;
    term.keys.pop_front();
    return code;
}

std::int64_t terminalKeyArrivalNs() {
    return term.keys.empty() ? monotonicClockNs() : term.keys.front().arrivalNs;
}

int terminalMousePresses() {
    return takeMousePresses(term.mouse);
}

MouseState terminalMouseState() {
    return queryMouseState(term.mouse);
}

bool terminalGone() {
    return term.gone;
}

void printScreenRows(const ConsoleModel& m) {
    int last = 0;
    std::array<std::string, screenRows> rows;
    for (int r = 0; r < screenRows; ++r) {
        std::string bytes;
        for (const Cell& c : m.cells[r])
            bytes.push_back(c.character == 0 ? ' ' : static_cast<char>(c.character));
        const auto end = bytes.find_last_not_of(' ');
        if (end == std::string::npos) continue;
        rows[r] = cp437ToUtf8Glyphs(bytes.substr(0, end + 1));
        last = r + 1;
    }
    int first = 0;
    while (first < last && rows[first].empty()) ++first;
    for (int r = first; r < last; ++r) std::printf("%s\n", rows[r].c_str());
    std::fflush(stdout);
}
