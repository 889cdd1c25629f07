/*
 * Checks both directions of the Morse table, from character code to pattern and from pattern back
 * to code. The table is built before each test, since both directions depend on it. Selected cases
 * cover the edges, and a full list then settles every code from 1 to 154.
 */
#include "morse/morse_table.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

class MorseTableTest : public ::testing::Test {
  protected:
    void SetUp() override { buildMorseTable(); }
};

// A blank " " means a code without a pattern. Code 0 gives an empty string instead, and codes past
// the end of the table, such as 155 and 200, give the blank again.
TEST_F(MorseTableTest, LookupAndDecodeCases) {
    const struct {
        // An int, because the umlauts lie above 127 and would be negative in a signed char.
        int code;
        const char* entry;
    } lookups[] = {
        {'A', ".-"},      {'Z', "--.."},     {'0', "-----"},    {'(', "-.--.-"}, {')', "-.--.-"},
        {'+', "...-.-"},  {'<', ".-.-."},    {'>', "-.-.-"},    {'K', "-.-"},    {'k', "-.--."},
        {'b', "-...-.-"}, {'c', "-.-.--.-"}, {'i', "........"}, {132, ".-.-"},   {148, "---."},
        {129, "..--"},    {' ', " "},        {142, " "},        {153, " "},      {154, " "},
        {'!', " "},       {'a', " "},        {0, ""},           {155, " "},      {200, " "}};
    for (const auto& l : lookups) EXPECT_EQ(lookupCode(l.code), l.entry) << "code " << l.code;

    // A pattern shared by two codes decodes to one of them: both brackets are -.--.-, which reads
    // as '('. An unknown or empty pattern gives '*'; nine dots are one more than the eight of 'i'.
    const struct {
        const char* pattern;
        int code;
    } decodes[] = {{"-.--.-", '('},  {".-.-.", '<'},     {"-.-.-", '>'},
                   {"-...-.-", 'b'}, {".........", '*'}, {"", '*'},
                   {"-.--.", 'k'},   {".-", 'A'},        {"..--", 129}};
    for (const auto& d : decodes) EXPECT_EQ(decodePattern(d.pattern), d.code) << d.pattern;
}

// Every one of the 59 coded entries, and every other code from 1 to 154 blank: the letters and
// digits of the international Morse code, punctuation, umlauts and procedure signals.
TEST_F(MorseTableTest, EveryCodeOfTheTable) {
    const std::map<int, std::string> coded = {
        {'A', ".-"},     {'B', "-..."},   {'C', "-.-."},    {'D', "-.."},      {'E', "."},
        {'F', "..-."},   {'G', "--."},    {'H', "...."},    {'I', ".."},       {'J', ".---"},
        {'K', "-.-"},    {'L', ".-.."},   {'M', "--"},      {'N', "-."},       {'O', "---"},
        {'P', ".--."},   {'Q', "--.-"},   {'R', ".-."},     {'S', "..."},      {'T', "-"},
        {'U', "..-"},    {'V', "...-"},   {'W', ".--"},     {'X', "-..-"},     {'Y', "-.--"},
        {'Z', "--.."},   {'1', ".----"},  {'2', "..---"},   {'3', "...--"},    {'4', "....-"},
        {'5', "....."},  {'6', "-...."},  {'7', "--..."},   {'8', "---.."},    {'9', "----."},
        {'0', "-----"},  {'"', ".-..-."}, {'\'', ".----."}, {'(', "-.--.-"},   {')', "-.--.-"},
        {'+', "...-.-"}, {',', "--..--"}, {'-', "-....-"},  {'.', ".-.-.-"},   {'/', "-..-."},
        {':', "---..."}, {';', "-.-.-."}, {'<', ".-.-."},   {'=', "-...-"},    {'>', "-.-.-"},
        {'?', "..--.."}, {'_', "..--.-"}, {'b', "-...-.-"}, {'c', "-.-.--.-"}, {'i', "........"},
        {'k', "-.--."},  {129, "..--"},   {132, ".-.-"},    {148, "---."}};
    // A map silently drops a repeated key, so the count guards the list itself against a code
    // entered twice.
    ASSERT_EQ(coded.size(), 59u);
    // Starts at 1 because code 0 is empty, not blank.
    for (int c = 1; c < morseTableSize; ++c) {
        const auto found = coded.find(c);
        EXPECT_EQ(lookupCode(c), found != coded.end() ? found->second : " ") << "code " << c;
        // A blank entry must count as having no code, although lookupCode returns a string that is
        // not empty.
        EXPECT_EQ(hasMorseCode(c), found != coded.end()) << "code " << c;
    }
}
