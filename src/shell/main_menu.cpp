#include "shell/main_menu.h"

#include <array>
#include <string>

#include "base/function_keys.h"
#include "base/menu.h"
#include "base/program_state.h"
#include "base/screen_frame.h"
#include "base/settings.h"
#include "base/title_box.h"
#include "platform/keyboard.h"
#include "platform/models/cp437.h"
#include "platform/mouse.h"
#include "platform/sound.h"
#include "platform/text_console.h"
#include "practice/lessons.h"
#include "practice/practice_menu.h"
#include "setup/setup_menu.h"
#include "shell/exit_report.h"

namespace {

// The banner: Z, A and M in strokes of the light shade, then M O R S E on a diagonal.
struct BannerLetter {
    int column, firstRow;
    // Letters with fewer than ten rows leave the remaining pointers null, and drawBanner skips
    // those.
    std::array<const char*, 10> rows;  // UTF-8, ░ and spaces
};

constexpr BannerLetter bannerZ = {
    3, 4, {"░░░░░░░░░░░", "        ░░", "      ░░", "    ░░", "  ░░", "░░", "░░░░░░░░░░░"}};
constexpr BannerLetter bannerA = {11,
                                  12,
                                  {"    ░░░", "  ░░   ░░", "░░       ░░", "░░░░░░░░░░░",
                                   "░░       ░░", "░░       ░░", "░░       ░░"}};
constexpr BannerLetter bannerM = {
    61,
    7,
    {"░░            ░░", "░░░░        ░░░░", "░░  ░░    ░░  ░░", "░░    ░░░░    ░░",
     "░░     ░░     ░░", "░░            ░░", "░░            ░░", "░░            ░░",
     "░░            ░░", "░░            ░░"}};
constexpr BannerLetter bannerMorse = {
    61, 18, {"M", "    O", "        R", "            S", "                E"}};
constexpr BannerLetter bannerLetters[] = {bannerZ, bannerA, bannerM, bannerMorse};
constexpr int bannerLastRow = 22;

const char* const menuBoxRows[] = {
    "╟───────────────────────────────╢", "║    0. Text menu, 5'er groups  ║",
    "║       send with a keyer       ║", "╟───────────────────────────────╢",
    "║    S. Setup                   ║", "╟───────────────────────────────╢",
    "║   eXit   (exit programm)      ║", "╚═══════════════════════════════╝"};
constexpr int menuBoxColumn = 25;
constexpr int menuBoxRightColumn = 57;
constexpr int firstLessonRow = 6;

// Screen rows a left click chooses (the pointer's row alone counts).
constexpr int firstLessonScreenRow = 7;
constexpr int lastLessonScreenRow = 15;
// The work window begins on screen row 2, so a screen row is one more than the window row used for
// drawing: the text menu entry is drawn on window row 16 and clicked on 17. Moving box rows means
// changing these constants too.
constexpr int practiceScreenRow = 17;
constexpr int setupScreenRow = 20;
constexpr int exitScreenRow = 22;

// Places a letter's row into a banner row of CP437 text written from column 1.
void placeLetterRow(std::string& row, int column, const char* utf8) {
    const std::string cells = utf8ToCp437(utf8).value_or("");
    const std::size_t start = static_cast<std::size_t>(column - 1);
    // Sizes count cells because CP437 has one byte per character. On banner row 7 the Z leaves 8
    // cells; the M at column 61 has start 60 and 16 cells, so the row is widened with spaces to
    // 76.
    if (row.size() < start + cells.size()) row.resize(start + cells.size(), ' ');
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Spaces are skipped so that a letter does not erase strokes already placed in the row.
        if (cells[i] != ' ') row[start + i] = cells[i];
    }
}

void drawBanner() {
    for (int r = 1; r <= bannerLastRow; ++r) {
        std::string row;
        for (const BannerLetter& letter : bannerLetters) {
            const int i = r - letter.firstRow;
            if (i >= 0 && i < static_cast<int>(letter.rows.size()) && letter.rows[i] != nullptr)
                placeLetterRow(row, letter.column, letter.rows[i]);
        }
        if (!row.empty()) writeAt(1, r, row);
    }
}

void drawMenuBox() {
    writeAt(menuBoxColumn, firstLessonRow - 1, "╔═══════════════════════════════╗"_cp);
    for (int n = 1; n <= 9; ++n) {
        const std::string digit = std::to_string(n);
        const int row = firstLessonRow + n - 1;
        writeAt(menuBoxColumn, row,
                "║     "_cp + digit + ". Lesson  " + digit + "   (" + lessonTable[n].str() + ")");
        // Lesson texts run from empty to six characters, so the right border is placed by column
        // rather than appended.
        writeAt(menuBoxRightColumn, row, "║"_cp);
    }
    int row = firstLessonRow + 9;
    for (const char* line : menuBoxRows)
        writeAt(menuBoxColumn, row++, utf8ToCp437(line).value_or(""));
}

void drawMainMenu() {
    selectWorkWindow();
    // The banner must come first: its rows are written from column 1 with spaces between the
    // letters, which would blank the boxes if they were already drawn.
    drawBanner();
    drawTitleBox(19, 2, "  ********  Z A M  -  M O R S E  ********  ", BoxLines::twin);
    drawMenuBox();
    gotoXY(30, 21);
}

template <int lesson>
void lessonRow() {
    runLessonMenu(lesson);
}

[[noreturn]] void leave() {
    clearWindow();
    exitReport();
}

constexpr MenuRow mainRows[] = {
    {'1', thenStay<lessonRow<1>>, clearWindow}, {'2', thenStay<lessonRow<2>>, clearWindow},
    {'3', thenStay<lessonRow<3>>, clearWindow}, {'4', thenStay<lessonRow<4>>, clearWindow},
    {'5', thenStay<lessonRow<5>>, clearWindow}, {'6', thenStay<lessonRow<6>>, clearWindow},
    {'7', thenStay<lessonRow<7>>, clearWindow}, {'8', thenStay<lessonRow<8>>, clearWindow},
    {'9', thenStay<lessonRow<9>>, clearWindow}, {'0', thenStay<runPracticeMenu>, clearWindow},
    {'S', thenStay<runSetupMenu>, clearWindow}, {'X', thenLeave<leave>},
};

// The key a left click on a screen row stands for (the pointer's row alone counts); 0: none.
int keyForScreenRow(int row) {
    if (row >= firstLessonScreenRow && row <= lastLessonScreenRow)
        return '1' + row - firstLessonScreenRow;
    if (row == practiceScreenRow) return '0';
    if (row == setupScreenRow) return 'S';
    if (row == exitScreenRow) return 'X';
    return 0;
}

// Polls the mouse until a key is waiting; a click on a menu row is a choice of its own. Only
// clicks made while the menu is shown count: one made on a screen that ignores the mouse
// would otherwise still read as a button down here.
const MenuRow* waitForKeyOrClick() {
    clearMouseClicks();
    while (!keyAvailable()) {
        const MouseState mouse = mouseState();
        if (!(mouse.buttons & mouseLeftButton)) continue;
        const MenuRow* row =
            menuRowFor(mainRows, {keyForScreenRow(mouse.y / mouseUnitsPerCell + 1)});
        if (row != nullptr) return row;
    }
    return nullptr;
}

void runRow(const MenuRow& row) {
    if (row.action() == MenuNext::stay) row.after();
}

}  // namespace

void runMainMenu() {
    clearWindow();
    for (;;) {
        noSound();
        drawMainMenu();
        lastKey = ' ';
        if (const MenuRow* clicked = waitForKeyOrClick()) {
            if (clicked->key != 'X') hideMouse();  // the exit report takes the screen as it is
            runRow(*clicked);
            continue;
        }
        const KeyPress key = readMenuKey();
        hideMouse();
        clearMouseClicks();
        if (key.extended) {
            applyFunctionKey(key.code);
        } else if (const MenuRow* chosen = menuRowFor(mainRows, key)) {
            runRow(*chosen);
        }
    }
}
