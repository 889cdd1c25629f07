// Words to copy and to send: the common words of English and of amateur-radio contacts, in
// capitals, every character one with a Morse code.
#pragma once

#include <span>
#include <string_view>

std::span<const std::string_view> commonWords();
// One word of the list, drawn with the program's random generator.
std::string_view randomCommonWord();
