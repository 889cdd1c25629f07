/*
 * Checks the text that generateGroups() leaves in the shared textBuffer, for groups of five and
 * for groups of random length. Each test sets its inputs as globals such as charPool, settings and
 * primaryStrength, runs the generator and reads the buffer back through lines(). The clock of the
 * machine is an input too, so series of runs go through generateRun(), which empties the buffer
 * and sets the time first. Tests that call generateGroups() directly clear the buffer themselves
 * between runs.
 */
#include "sending/group_generator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/exercise_settings.h"
#include "platform/keyboard.h"
#include "support/sending_support.h"

class GroupGeneratorTest : public PracticeTest {
  protected:
    // The buffer counts its lines from 1. Empty lines are left out, so a gap between two filled
    // lines would not show in the result.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (int i = 1; i <= textBufferLines; ++i)
            if (!textBuffer[i].empty()) out.push_back(textBuffer[i].str());
        return out;
    }
    // Splits at every space: "AB CD " gives "AB" and "CD", as the closing space leaves nothing
    // over to add. Two spaces in a row would give an empty group.
    static std::vector<std::string> groupsOf(const std::string& line) {
        std::vector<std::string> groups;
        std::string group;
        for (char c : line) {
            if (c != ' ') {
                group.push_back(c);
            } else {
                groups.push_back(group);
                group.clear();
            }
        }
        if (!group.empty()) groups.push_back(group);
        return groups;
    }
    // A fresh text for the k-th run: the generator seeds itself from the clock.
    void generateRun(int k) {
        clearTextBuffer();
        // k counts hundredths of a second from 10:00, so 4321 becomes 10:00:43.21. The same k sets
        // the same time again, which makes a run repeatable, and different k below 360000 never
        // share a time.
        m.setTimeOfDay(10, k / 6000, k / 100 % 60, k % 100);
        generateGroups();
    }
    static bool allDigits(const std::string& s) {
        return s.find_first_not_of("0123456789") == std::string::npos;
    }
    static bool noDigits(const std::string& s) {
        return s.find_first_of("0123456789") == std::string::npos;
    }
};

// A pool of one character takes chance out of the text, so whole lines can be compared. A full
// line is 12 groups of five, each with a space after it: 60 characters in 72 columns. 183
// therefore gives three full lines and 3 characters, and a group that the count cuts short gets no
// space.
TEST_F(GroupGeneratorTest, FiveCharacterLayout) {
    const std::string fullLine = [] {
        std::string s;
        for (int g = 0; g < 12; ++g) s += "EEEEE ";
        return s;
    }();
    const struct {
        int count;
        std::vector<std::string> expected;
    } cases[] = {
        {12, {"EEEEE EEEEE EE"}},
        {183, {fullLine, fullLine, fullLine, "EEE"}},  // 36 groups and one of three
        {900, std::vector<std::string>(15, fullLine)},
    };
    for (const auto& c : cases) {
        charPool = "E";
        settings.groupCharCount = static_cast<std::int16_t>(c.count);
        clearTextBuffer();
        generateGroups();
        EXPECT_EQ(lines(), c.expected) << c.count;
    }
}

TEST_F(GroupGeneratorTest, ZifKeepsGroupsPureAndLimitsDigitGroupsPerLine) {
    charPool = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (auto [limit, count] : {std::pair{1, 60}, std::pair{3, 180}}) {
        settings.digitGroupLimit = static_cast<std::int16_t>(limit);
        settings.groupCharCount = static_cast<std::int16_t>(count);
        for (int run = 0; run < 20; ++run) {
            generateRun(run);
            ASSERT_EQ(lines().size(), static_cast<std::size_t>(count / 60));
            for (const std::string& line : lines()) {
                ASSERT_EQ(line.size(), 72u);
                int digitGroups = 0;
                for (const std::string& g : groupsOf(line)) {
                    EXPECT_TRUE(allDigits(g) || noDigits(g)) << g;
                    digitGroups += allDigits(g);
                }
                // With a limit of 1 these runs must show exactly one digit group in each line;
                // with 3 a line may hold fewer.
                if (limit == 1) {
                    EXPECT_EQ(digitGroups, 1) << line;
                } else {
                    EXPECT_LE(digitGroups, limit) << line;
                }
            }
        }
    }
    EXPECT_TRUE(settings.digitGroups);
}

TEST_F(GroupGeneratorTest, ZifHasNoEffectOnRandomLengthsOrOneKindPools) {
    settings.digitGroupLimit = 1;
    settings.groupCharCount = 300;
    // Random lengths: digits and letters mix inside groups.
    charPool = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    settings.fiveGroups = false;
    generateRun(1);
    // Counts the groups that hold both kinds: "A1B" is neither all digits nor free of them, while
    // "ABC" and "123" add nothing.
    int mixed = 0;
    for (const std::string& line : lines())
        for (const std::string& g : groupsOf(line)) mixed += !allDigits(g) && !noDigits(g);
    EXPECT_GT(mixed, 0);
    EXPECT_TRUE(settings.digitGroups);
    // Digits only: every group a digit group, far beyond the limit of one a line.
    charPool = "0123456789";
    settings.fiveGroups = true;
    generateRun(2);
    ASSERT_EQ(lines().size(), 5u);
    for (const std::string& line : lines()) EXPECT_EQ(groupsOf(line).size(), 12u);
    EXPECT_TRUE(settings.digitGroups);
}

TEST_F(GroupGeneratorTest, RandomLengthLines) {
    charPool = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    settings.fiveGroups = false;
    int endedByLineFifteen = 0;
    for (int count : {400, 900}) {
        settings.groupCharCount = static_cast<std::int16_t>(count);
        for (int run = 0; run < 20; ++run) {
            generateRun(run);
            const std::vector<std::string> text = lines();
            std::size_t produced = 0;
            for (const std::string& line : text)
                for (char c : line) produced += c != ' ';
            ASSERT_LE(text.size(), 15u);
            const bool fifteenFull = text.size() == 15 && text.back().size() == 72;
            EXPECT_TRUE(produced == static_cast<std::size_t>(count) || fifteenFull);
            // Fifteen lines have 1080 columns. 900 letters leave 180 of them for spaces, so the
            // groups must average at least five letters for all to fit.
            endedByLineFifteen += produced < static_cast<std::size_t>(count);
            for (std::size_t i = 0; i < text.size(); ++i) {
                if (i + 1 == text.size() && !fifteenFull) continue;  // the last may be short
                ASSERT_EQ(text[i].size(), 72u) << text[i];
                EXPECT_EQ(text[i].back(), ' ');
                const std::vector<std::string> groups = groupsOf(text[i]);
                // The last group of a line is left out here, because with its closing space it has
                // to bring the line to exactly 72 columns. It may therefore have 1 to 10 letters,
                // where the groups before it keep to 2 to 8.
                for (std::size_t g = 0; g + 1 < groups.size(); ++g) {
                    EXPECT_GE(groups[g].size(), 2u) << text[i];
                    EXPECT_LE(groups[g].size(), 8u) << text[i];
                }
                EXPECT_GE(groups.back().size(), 1u);
                EXPECT_LE(groups.back().size(), 10u);
            }
        }
    }
    // 900 characters often do not fit into 15 lines of random groups.
    EXPECT_GT(endedByLineFifteen, 0);
}

TEST_F(GroupGeneratorTest, PrimaryStrengthMovesTheShareBothWays) {
    charPool = "ANRGWUDVBLFZCQYPXESTOK";  // lessons 1-5
    primaryChars = "ESTOK";
    settings.groupCharCount = 900;
    settings.digitGroups = false;
    // Each strength is measured over the same ten start times, so the three shares differ through
    // primaryStrength and not through other seeds.
    auto primaryShare = [&](int strength) {
        primaryStrength = static_cast<std::int16_t>(strength);
        int primary = 0, all = 0;
        for (int run = 0; run < 10; ++run) {
            generateRun(run);
            for (const std::string& line : lines())
                for (char c : line) {
                    if (c == ' ') continue;
                    ++all;
                    primary += primaryChars.str().find(c) != std::string::npos;
                }
        }
        return double(primary) / all;
    };
    const double even = primaryShare(0), favoured = primaryShare(5), avoided = primaryShare(-5);
    EXPECT_NEAR(even, 5.0 / 22, 0.03);
    EXPECT_GT(favoured, 0.38);  // about 0.46
    EXPECT_LT(avoided, 0.08);   // about 0.04: rarer, but the unbiased retries still give some
    EXPECT_GT(avoided, 0.0);
}

// generateGroups() has to give up by itself here: 60 characters are asked for, and the pool cannot
// supply them.
TEST_F(GroupGeneratorTest, UnsatisfiablePoolEndsTheTextEarly) {
    settings.groupCharCount = 60;
    settings.digitGroupLimit = 1;
    const struct {
        const char* pool;
        std::size_t lines;  // a digit group and its space when one
    } cases[] = {
        {"#", 0},  // no character with a code
        // Zif: the one digit group of the line is used up, and "#" can never open another.
        {"0123456789#", 1},
    };
    for (const auto& c : cases) {
        charPool = c.pool;
        clearTextBuffer();
        generateGroups();
        const std::vector<std::string> text = lines();
        ASSERT_EQ(text.size(), c.lines) << c.pool;
        if (!text.empty()) {
            EXPECT_EQ(text[0].size(), 6u);
            EXPECT_TRUE(allDigits(text[0].substr(0, 5))) << text[0];
        }
    }
}

TEST_F(GroupGeneratorTest, OnlyAClickDuringGenerationStopsIt) {
    charPool = "E";
    settings.groupCharCount = 900;
    m.timeOfDayQueryMs = 100;  // the generation starts, then the clock moves on
    m.clickAt(0, 10, 10);      // before the generation started: does not count
    generateGroups();
    EXPECT_EQ(lines().size(), 15u);
    EXPECT_NE(lastKey, keyEsc);

    clearTextBuffer();
    // 60 ms lies inside the 100 ms that reading the clock takes, so this click comes after the
    // start. It is seen once the first character stands in the text, and it leaves keyEsc in
    // lastKey.
    m.clickAt(m.nowMs() + 60, 10, 10);  // while the characters are drawn
    generateGroups();
    EXPECT_EQ(lines(), std::vector<std::string>{"E"});
    EXPECT_EQ(lastKey, keyEsc);
}

// The groups a seed gives, as the generator has always made them: with the weak characters
// not favoured, nothing of the sequence may change.
TEST_F(GroupGeneratorTest, SameSeedGivesTheGroupsItAlwaysGave) {
    const struct {
        const char* pool;
        bool fiveGroups, zif;
        std::vector<std::string> expected;
    } cases[] = {
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
         true,
         true,
         {"76132 12017 GVLMJ BYVJR IFPEN CZBNN JXSFY 86227 71405 ESTWZ QGATH EPEPP ",
          "XJSFZ TOUQX ROBAM DDKBQ 13811 75981 "}},
        {"KMURESNAPTLW",
         false,
         false,
         {"SLM RPENNNSW EST WATEPEP PSTU RA MK RMTRUWL TLWKE PSATAMMW ERASKS PLRMA ",
          "ELAUSASW SNKMNSR LKWUSU KAPE MWT UL "}},
    };
    for (const auto& c : cases) {
        charPool = c.pool;
        settings.fiveGroups = c.fiveGroups;
        settings.digitGroups = c.zif;
        settings.groupCharCount = 90;
        // Both rounds start from the same time and must give the same text: while there is no
        // record of weak characters, the setting may not alter a single draw.
        for (bool favoured : {false, true}) {
            exerciseSettings.weakCharactersOften = favoured ? 1 : 0;
            generateRun(4321);
            EXPECT_EQ(lines(), c.expected)
                << c.pool << (favoured ? ", favoured without a record" : "");
        }
    }
}
