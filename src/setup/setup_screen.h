// Small screen and key steps the setup dialogues share.
#pragma once

#include <string_view>

// Writes the text at (x, y) of the current window, then a line feed.
void writeLineAt(int x, int y, std::string_view cp437);

// Waits for a key and reads it into lastKey. An extended key is read whole: its second code is
// left in lastKey and the result is 0, so that no menu choice takes a scan code for a letter.
int readChoiceKey();
