#include "texts/text_menu.h"

void showTextMenu() {}
