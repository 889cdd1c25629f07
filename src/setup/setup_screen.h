// Small screen and key steps the setup dialogues share.
#pragma once

#include <string_view>

// Writes the text at (x, y) of the current window, then a line feed.
void writeLineAt(int x, int y, std::string_view cp437);
