/*
 * Holds the table from character codes to dots and dashes and answers lookups in both directions.
 * buildMorseTable has to run first: until then the entries are empty, so hasMorseCode is false for
 * them and sendableCode turns everything into a space. Sending goes from sendableCode to
 * lookupCode, while decodePattern searches the same table backwards.
 */
#include "morse/morse_table.h"

#include <utility>

#include "platform/keyboard.h"

MorseTable morseTable;

namespace {

constexpr std::string_view blankEntry = " ";

// Two codes may share a pattern, as '(' and ')' do. The lower-case keys hold entries of their own,
// which sendableCode does not reach because it raises letters to upper case first.
constexpr std::pair<int, const char*> codedEntries[] = {
    {'A', ".-"},     {'B', "-..."},   {'C', "-.-."},    {'D', "-.."},      {'E', "."},
    {'F', "..-."},   {'G', "--."},    {'H', "...."},    {'I', ".."},       {'J', ".---"},
    {'K', "-.-"},    {'L', ".-.."},   {'M', "--"},      {'N', "-."},       {'O', "---"},
    {'P', ".--."},   {'Q', "--.-"},   {'R', ".-."},     {'S', "..."},      {'T', "-"},
    {'U', "..-"},    {'V', "...-"},   {'W', ".--"},     {'X', "-..-"},     {'Y', "-.--"},
    {'Z', "--.."},   {'0', "-----"},  {'1', ".----"},   {'2', "..---"},    {'3', "...--"},
    {'4', "....-"},  {'5', "....."},  {'6', "-...."},   {'7', "--..."},    {'8', "---.."},
    {'9', "----."},  {'"', ".-..-."}, {'\'', ".----."}, {'(', "-.--.-"},   {')', "-.--.-"},
    {'+', "...-.-"}, {',', "--..--"}, {'-', "-....-"},  {'.', ".-.-.-"},   {'/', "-..-."},
    {':', "---..."}, {';', "-.-.-."}, {'<', ".-.-."},   {'=', "-...-"},    {'>', "-.-.-"},
    {'?', "..--.."}, {'_', "..--.-"}, {'b', "-...-.-"}, {'c', "-.-.--.-"}, {'i', "........"},
    {'k', "-.--."},  {129, "..--"},   {132, ".-.-"},    {148, "---."},
};

}  // namespace

void buildMorseTable() {
    morseTable[0].clear();
    // The blanks go in first, since the coded entries then overwrite their own places.
    for (int code = 1; code < morseTableSize; ++code) morseTable[code] = blankEntry;
    for (const auto& [code, entry] : codedEntries) morseTable[code] = entry;
}

std::string_view lookupCode(int code) {
    if (code < 0 || code >= morseTableSize) return blankEntry;
    return morseTable[code];
}

bool hasMorseCode(int code) {
    const std::string_view entry = lookupCode(code);
    return !entry.empty() && entry != blankEntry;
}

int decodePattern(std::string_view pattern) {
    // The lowest code wins, so "-.--.-" gives '(' and not ')'. An empty pattern matches nothing
    // from 30 up and gives '*'.
    for (int code = firstDecodableCode; code < morseTableSize; ++code) {
        if (morseTable[code] == pattern) return code;
    }
    return undecodedCharacter;
}

int sendableCode(unsigned char character) {
    constexpr int firstSendableCode = 30, lastSendableCode = 154, spaceCode = ' ';
    int c = character >= firstSendableCode && character <= lastSendableCode ? character : spaceCode;
    c = upperCase(c);
    return hasMorseCode(c) ? c : spaceCode;
}
