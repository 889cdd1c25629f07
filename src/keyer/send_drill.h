// The send drill, the program as teacher: it sends a word, a callsign or a group of the
// lesson's characters, the student keys it back, the receiver reads it and the program
// grades it. Right: the next one, a little faster after five right in a row; wrong: what was
// read, and the same again. Esc (or the middle button) ends it with the fist report of the
// whole drill and a line in the practice history.
#pragma once

#include <string>
#include <string_view>

void runSendDrill();

// What the drill sends next, taking turns: a common word, a callsign, a group of the
// lesson's characters (when a lesson is chosen).
std::string nextDrillWord(int turn);

// The characters of the keyed answer that differ from the word, position by position; every
// character the answer lacks counts as well. Empty when the answer is right.
std::string drillMistakes(std::string_view word, std::string_view keyed);
