#include "practice/practice_menu.h"

void practiceMenu() {}
void drawKeyBar(std::string_view) {}
void applyKeyBarKey(int) {}
