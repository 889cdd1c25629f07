#include "shell/main_menu.h"

#include <array>
#include <string>

#include "base/function_keys.h"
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
constexpr int practiceScreenRow = 17;
constexpr int setupScreenRow = 20;
constexpr int exitScreenRow = 22;

// Places a letter's row into a banner row of CP437 text written from column 1.
void placeLetterRow(std::string& row, int column, const char* utf8) {
    const std::string cells = utf8ToCp437(utf8).value_or("");
    const std::size_t start = static_cast<std::size_t>(column - 1);
    if (row.size() < start + cells.size()) row.resize(start + cells.size(), ' ');
    for (std::size_t i = 0; i < cells.size(); ++i) {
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
        writeAt(menuBoxRightColumn, row, "║"_cp);
    }
    int row = firstLessonRow + 9;
    for (const char* line : menuBoxRows)
        writeAt(menuBoxColumn, row++, utf8ToCp437(line).value_or(""));
}

void drawMainMenu() {
    selectWorkWindow();
    drawBanner();
    drawTitleBox(19, 2, "  ********  Z A M  -  M O R S E  ********  ", BoxLines::twin);
    drawMenuBox();
    gotoXY(30, 21);
}

enum class Choice { none, lesson, practice, setup, exit };

struct MenuChoice {
    Choice choice = Choice::none;
    int lesson = 0;
};

MenuChoice choiceForKey(int key) {
    if (key >= '1' && key <= '9') return {Choice::lesson, key - '0'};
    if (key == '0') return {Choice::practice};
    if (key == 'S') return {Choice::setup};
    if (key == 'X') return {Choice::exit};
    return {};
}

MenuChoice choiceForScreenRow(int row) {
    if (row >= firstLessonScreenRow && row <= lastLessonScreenRow)
        return {Choice::lesson, row - firstLessonScreenRow + 1};
    if (row == practiceScreenRow) return {Choice::practice};
    if (row == setupScreenRow) return {Choice::setup};
    if (row == exitScreenRow) return {Choice::exit};
    return {};
}

// Polls the mouse until a key is waiting; a click on a menu row is a choice of its own. Only
// clicks made while the menu is shown count: one made on a screen that ignores the mouse
// would otherwise still read as a button down here.
MenuChoice waitForKeyOrClick() {
    clearMouseClicks();
    while (!keyAvailable()) {
        const MouseState mouse = mouseState();
        if (!(mouse.buttons & mouseLeftButton)) continue;
        const MenuChoice choice = choiceForScreenRow(mouse.y / 8 + 1);
        if (choice.choice != Choice::none) return choice;
    }
    return {};
}

void runChoice(const MenuChoice& c) {
    switch (c.choice) {
        case Choice::lesson:
            lessonMenu(c.lesson);
            break;
        case Choice::practice:
            practiceMenu();
            break;
        case Choice::setup:
            setupMenu();
            break;
        case Choice::exit:
        case Choice::none:
            return;
    }
    clearWindow();
}

[[noreturn]] void leave() {
    clearWindow();
    exitReport();
}

}  // namespace

void runMainMenu() {
    clearWindow();
    for (;;) {
        noSound();
        drawMainMenu();
        lastKey = ' ';
        const MenuChoice clicked = waitForKeyOrClick();
        if (clicked.choice != Choice::none) {
            if (clicked.choice == Choice::exit) leave();
            hideMouse();
            runChoice(clicked);
            continue;
        }
        const int key = upperCase(readKey());
        hideMouse();
        clearMouseClicks();
        if (key == keyExtended) {
            lastKey = readKey();
            applyFunctionKey(lastKey);
            continue;
        }
        const MenuChoice chosen = choiceForKey(key);
        if (chosen.choice == Choice::exit) leave();
        runChoice(chosen);
    }
}
