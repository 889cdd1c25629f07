/*
 * Both queries present the console grid first, so a loop polling only the mouse still shows newly
 * written text.
 */
#include "platform/mouse.h"

#include "platform/text_console.h"

int mousePressCount() {
    machine().present(screen());
    return machine().mousePressCount();
}
MouseState mouseState() {
    machine().present(screen());
    return machine().mouseState();
}
void showMousePointer() {
    machine().setMousePointerVisible(true);
}
void hideMousePointer() {
    machine().setMousePointerVisible(false);
}
