#include "setup/setup_menu.h"

void setupMenu() {}
