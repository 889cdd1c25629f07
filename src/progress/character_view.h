// The per-character figures of the progress view: accuracy, weakest first, with what each
// character was taken for; or every character tab-separated, for a spreadsheet.
#pragma once

#include <string>

#include "progress/character_record.h"

// The weakest characters in rows of two, at most rows of them (all with allRows); empty when
// nothing has been graded yet.
constexpr int allRows = -1;
std::string characterSection(const CharacterRecord& record, bool colour, int rows = allRows);
// character, sent, right, accuracy, confused_with, reaction_ms: one line a character sent.
std::string characterTsv(const CharacterRecord& record);
