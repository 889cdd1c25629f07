// Character code (CP437, 0..154) to the dots and dashes the program keys for it.
#pragma once

#include <array>
#include <string_view>

#include "platform/bounded_string.h"

constexpr int morseTableSize = 155;
constexpr int firstDecodableCode = 30;
constexpr char undecodedCharacter = '*';

using MorseCode = BoundedString<10>;
using MorseTable = std::array<MorseCode, morseTableSize>;
extern MorseTable morseTable;

void buildMorseTable();
// The entry for a code; codes outside the table read as the blank entry (a single space).
std::string_view lookupCode(int code);
bool hasMorseCode(int code);  // the entry is neither empty nor the single space
// The code keyed for a character: a-z as A-Z, and a character outside 30..154 or without a
// Morse code as the space (32).
int sendableCode(unsigned char character);
// The first code from 30 up whose entry equals the pattern, else '*'.
int decodePattern(std::string_view pattern);
