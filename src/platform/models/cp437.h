// Code page 437 <-> Unicode. The program works in CP437 bytes; the terminal and text files
// on Linux speak UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The glyph a CP437 byte shows on the PC screen (control codes as their glyphs, 0 as space).
char32_t cp437ToUnicode(std::uint8_t byte);

// The CP437 byte for a Unicode character, if CP437 has it.
std::optional<std::uint8_t> unicodeToCp437(char32_t c);

// CP437 stands in for a character it lacks with the small square.
constexpr std::uint8_t cp437Missing = 254;

// UTF-8 text to CP437 bytes; characters CP437 lacks become cp437Missing. Plain ASCII passes
// unchanged. Returns nothing when the text is not valid UTF-8.
std::optional<std::string> utf8ToCp437(std::string_view utf8);

// CP437 bytes to UTF-8, control codes as their screen glyphs (for the screen and tests).
std::string cp437ToUtf8Glyphs(std::string_view cp437);

// CP437 bytes to UTF-8 for text files: bytes below 32 stay the control characters they are.
std::string cp437ToUtf8Text(std::string_view cp437);

// UTF-8 text from outside (a history field, a name) as it may be shown on a terminal: control
// characters become their CP437 glyphs, C1 controls and bytes that are no UTF-8 the
// replacement character, so that nothing of it acts on the terminal.
std::string printableUtf8(std::string_view text);

void appendUtf8(std::string& out, char32_t c);

// Program texts are written in UTF-8 source; "║ tone: "_cp is the CP437 byte string.
std::string operator""_cp(const char* utf8, std::size_t length);
