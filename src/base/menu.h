// Menus as tables: a row is a key, what it does and what follows it. Every menu reads its keys
// through readMenuKey(), so an extended key is always read whole and never taken for a choice.
#pragma once

#include <span>

#include "platform/keyboard.h"

// Whether the menu goes on after a row's action.
enum class MenuNext { stay, leave };

struct MenuRow {
    int key;  // a digit, a capital letter (small ones choose it too) or keyEsc
    MenuNext (*action)();
    void (*after)() = nullptr;  // runs when the action stays: what the next pass needs
};

// A plain action as a row's: the menu stays, or the menu is left, after it.
template <void (*action)()>
MenuNext thenStay() {
    action();
    return MenuNext::stay;
}
template <void (*action)()>
MenuNext thenLeave() {
    action();
    return MenuNext::leave;
}

inline MenuNext leaveMenu() {
    return MenuNext::leave;
}

// What the menu waits for before it reads a key (the busy wait lets the mouse and the screen
// update; the pause keeps a held key from repeating into the choice).
enum class KeyWait { none, key, keyThenPause };
enum class KeyCase { anyCase, exactCase };

struct Menu {
    void (*draw)();  // paints the menu before each key
    std::span<const MenuRow> rows;
    KeyWait wait = KeyWait::none;
    KeyCase keyCase = KeyCase::anyCase;
    void (*functionKey)(int scanCode) = nullptr;  // an extended key's use; then the menu redraws
    void (*chosen)() = nullptr;    // an ordinary key was read, before its row (if any) runs
    void (*noRow)() = nullptr;     // a key no row takes, an extended one included
    bool redrawAfterNoRow = true;  // false: such keys are passed over without redrawing
};

// Reads one key whole and keeps it in lastKey (an extended key: its scan code).
KeyPress readMenuKey(KeyWait wait = KeyWait::none);
// The row that takes the key, or nullptr.
const MenuRow* menuRowFor(std::span<const MenuRow> rows, KeyPress key,
                          KeyCase keyCase = KeyCase::anyCase);
// Draws the menu and answers its keys until a row leaves it.
void runMenu(const Menu& menu);
