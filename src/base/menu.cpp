/*
 * Runs a table-driven menu: draw, read a key, let answer() act on it, then redraw, read again or
 * leave. The callbacks take no menu state, so an action learns the key from lastKey, which
 * readMenuKey() sets before any of them runs.
 */
#include "base/menu.h"

#include "base/program_state.h"
#include "base/screen_frame.h"

namespace {

void waitFor(KeyWait wait) {
    if (wait == KeyWait::key) waitForKey();
    if (wait == KeyWait::keyThenPause) waitForKeyThenPause();
}

void runIfSet(void (*step)()) {
    if (step != nullptr) step();
}

enum class Answer { redraw, readAgain, leave };

Answer answer(const Menu& menu, KeyPress key) {
    if (key.extended && menu.functionKey != nullptr) {
        menu.functionKey(key.code);
        return Answer::redraw;
    }
    // Runs even if no row takes the key, and before the action, which may rely on it.
    if (!key.extended) runIfSet(menu.chosen);
    const MenuRow* row = menuRowFor(menu.rows, key, menu.keyCase);
    if (row == nullptr) {
        runIfSet(menu.noRow);
        return menu.redrawAfterNoRow ? Answer::redraw : Answer::readAgain;
    }
    if (row->action() == MenuNext::leave) return Answer::leave;
    // Skipped when the action leaves the menu, as no further pass needs preparing.
    runIfSet(row->after);
    return Answer::redraw;
}

}  // namespace

KeyPress readMenuKey(KeyWait wait) {
    waitFor(wait);
    const KeyPress key = readKeyPress();
    lastKey = key.code;
    return key;
}

const MenuRow* menuRowFor(std::span<const MenuRow> rows, KeyPress key, KeyCase keyCase) {
    if (key.extended) return nullptr;
    // With anyCase a row must hold a capital, since a small letter in the table would never match.
    const int code = keyCase == KeyCase::anyCase ? upperCase(key.code) : key.code;
    for (const MenuRow& row : rows) {
        if (row.key == code) return &row;
    }
    return nullptr;
}

void runMenu(const Menu& menu) {
    for (;;) {
        menu.draw();
        Answer next = Answer::readAgain;
        while (next == Answer::readAgain) next = answer(menu, readMenuKey(menu.wait));
        if (next == Answer::leave) return;
    }
}
