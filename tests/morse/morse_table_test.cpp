/*
 * Checks the Morse table in both directions, from character code to pattern and back. The table
 * has to be built before any lookup, which the fixture does for each test.
 */
#include "morse/morse_table.h"

#include <gtest/gtest.h>

class MorseTableTest : public ::testing::Test {
  protected:
    void SetUp() override { buildMorseTable(); }
};

// The two directions are not exact inverses: '(' and ')' share a pattern that decodes to '('.
// Codes inside the table without a pattern give a space, codes from 155 on give an empty string,
// and an unknown or empty pattern decodes to '*'.
TEST_F(MorseTableTest, LookupAndDecodeCases) {
    const struct {
        int code;
        const char* entry;
    } lookups[] = {
        {'A', ".-"},      {'Z', "--.."},     {'0', "-----"},    {'(', "-.--.-"}, {')', "-.--.-"},
        {'+', "...-.-"},  {'<', ".-.-."},    {'>', "-.-.-"},    {'K', "-.-"},    {'k', "-.--."},
        {'b', "-...-.-"}, {'c', "-.-.--.-"}, {'i', "........"}, {132, ".-.-"},   {148, "---."},
        {129, "..--"},    {' ', " "},        {142, " "},        {153, " "},      {154, " "},
        {'!', " "},       {'a', " "},        {0, ""},           {155, " "},      {200, " "}};
    for (const auto& l : lookups) EXPECT_EQ(lookupCode(l.code), l.entry) << "code " << l.code;

    const struct {
        const char* pattern;
        int code;
    } decodes[] = {{"-.--.-", '('},  {".-.-.", '<'},     {"-.-.-", '>'},
                   {"-...-.-", 'b'}, {".........", '*'}, {"", '*'},
                   {"-.--.", 'k'},   {".-", 'A'},        {"..--", 129}};
    for (const auto& d : decodes) EXPECT_EQ(decodePattern(d.pattern), d.code) << d.pattern;
}

TEST_F(MorseTableTest, FiftyNineCodedEntries) {
    int coded = 0;
    for (int c = 0; c < morseTableSize; ++c) coded += hasMorseCode(c) ? 1 : 0;
    EXPECT_EQ(coded, 59);
}
