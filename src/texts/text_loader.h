// Loading a text file into the text buffer: the first 15 lines, each cut to 80 characters.
#pragma once

#include "platform/files.h"

// A dialogue that loads a text: the chooser's pattern and the title box above the chooser.
struct TextDialogue {
    const char* mask;
    int titleColumn;
    const char* title;  // the title row between its two "│"
};

// Draws the dialogue, lets the user pick a file and loads it. fileStatus is 0 after a
// successful load; a file that cannot be opened is reported, with "R" to choose again in the
// dialogue drawn afresh, and the buffer keeps its old text.
void loadTextFile(const TextDialogue& dialogue);

// Empties the buffer and reads up to 15 lines of the open file into it, each cut to 80
// characters; the character 26 ends the text. A file holding the character 0 is no text: it
// leaves a read error pending.
void readTextLines(TextFile& file);
