// Code files (*.COD): a text stored so that it cannot be read, with the speed it is sent at.
// Little-endian 16-bit words: dot unit (ignored when read), speed, letter space, speed step,
// then for each of the 15 lines its length and one coded word per character.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/program_state.h"

// The scramble's constant: c * c - codeOffset fits a signed word for every code 30..154.
constexpr int codeOffset = 4711;
constexpr int firstCodedCharacter = 30;
constexpr int lastCodedCharacter = 154;

struct CodeFile {
    std::int16_t dotUnit = 0;
    std::int16_t speedCpm = 0;
    std::int16_t letterSpace = 0;
    std::int16_t speedStep = 0;
    TextBuffer lines;  // 1..15
};

// The stored word of a character: codes outside 30..154 become a space, a..z capitals.
std::int16_t codeCharacter(unsigned char c);
// The character of a stored word; nothing when the word codes no character of 30..154.
std::optional<unsigned char> decodeCodeWord(std::int16_t word);

// The code file named after a text: its extension (from the last ".") replaced by ".COD".
std::string codeFileName(std::string_view textName);
// Whether the name's extension is COD, in capitals or small letters.
bool hasCodeExtension(std::string_view name);

// Writes the file in place of an older one (any failure is left pending for the report).
void writeCodeFile(const std::string& name, const CodeFile& code);
// Reads the file. A file that ends early leaves "read past the end" pending; a line length
// outside 0..80 or a word that codes no character leaves a read error pending. The speed
// settings are kept within the editors' ranges, so a damaged file never gives a speed of 0.
CodeFile readCodeFile(const std::string& name);
