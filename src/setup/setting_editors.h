// The full-window editors of single settings: a line with the present value, a prompt, a number
// entry. Enter stores the number limited to the setting's range and redraws the frame; Esc
// returns at once with the setting and the screen as they were. lastKey is left alone.
#pragma once

void editSpeed();
void editLetterSpace();
void editDashWeight();

// The number-of-characters and tone entries of the setup menu; the tone entry sounds the new
// tone. They return false on Esc, which leaves the setup menu at once.
bool editGroupCharCount();
bool editToneHz();
