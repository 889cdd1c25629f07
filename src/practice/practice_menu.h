// The practice menu and its function-key bar, which the lesson menu shares.
#pragma once

#include <string_view>

void practiceMenu();
void drawKeyBar(std::string_view label);
void applyKeyBarKey(int scanCode);
