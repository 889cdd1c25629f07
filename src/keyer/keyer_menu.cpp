#include "keyer/keyer_menu.h"

void keyerMenu() {}
