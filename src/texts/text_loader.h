// Loading a text file into the text buffer: the first 15 lines, each cut to 80 characters.
#pragma once

#include "platform/files.h"

// Lets the user pick a file with fileMask and loads it. fileStatus is 0 after a successful
// load; a file that cannot be opened is reported, with "R" to choose again, and the buffer
// keeps its old text.
void loadTextFile();

// Empties the buffer and reads up to 15 lines of the open file into it, each cut to 80
// characters; the character 26 ends the text. A file holding the character 0 is no text: it
// leaves a read error pending.
void readTextLines(TextFile& file);
