// The practice menu and its function-key bar, which the lesson menu shares.
#pragma once

#include <string_view>

#include "base/program_state.h"

void runPracticeMenu();

// The pool of random groups: the letters, numbers and punctuation switched on (a, b, c), or
// the letters when none is.
PoolString randomGroupPool();

// The bar on screen rows 24-25; label is the word over F3/F4 ("SOUND" or "TONE").
void drawKeyBar(std::string_view label);
// Blanks the F7-F10 labels once a menu choice is taken: the sender acts on F1-F6 only.
void blankKeyBarGroupKeys();
// Applies the second code of an extended key read at a menu that shows the bar.
void applyKeyBarKey(int scanCode);

// A menu under the key bar: an extended key is applied to the settings, any other key blanks
// the bar's group keys; the work window is the output area again afterwards.
void keyBarFunctionKey(int scanCode);
void keyBarKeyChosen();
