#include "sending/word_lists.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "morse/morse_table.h"
#include "sending/callsigns.h"
#include "support/program_fixture.h"

using WordListTest = ProgramTest;

TEST_F(WordListTest, WordsAreDistinctCapitalsThatCanAllBeKeyed) {
    std::set<std::string_view> seen;
    for (std::string_view word : commonWords()) {
        EXPECT_TRUE(seen.insert(word).second) << word;
        EXPECT_FALSE(word.empty());
        for (char c : word) EXPECT_TRUE(hasMorseCode(c) && !(c >= 'a' && c <= 'z')) << word;
    }
    EXPECT_GE(seen.size(), 300u);
}

TEST_F(WordListTest, CallsignsFollowTheContactStationsPattern) {
    for (int i = 0; i < 200; ++i) {
        const std::string call = makeCallsign();
        ASSERT_EQ(call.size(), callsignPattern.size());
        for (std::size_t k = 0; k < call.size(); ++k) {
            if (callsignPattern[k] == 'D') {
                EXPECT_TRUE(call[k] >= '0' && call[k] <= '9') << call;
            } else {
                EXPECT_TRUE(call[k] >= 'A' && call[k] <= 'Z') << call;
            }
        }
    }
}
