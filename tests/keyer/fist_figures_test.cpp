// The fist report's figures from known timings, and the advice each figure leads to at the
// edge of its rule.
#include "keyer/fist_figures.h"

#include <gtest/gtest.h>

#include "morse/morse_table.h"

namespace {

// A fist keyed at a dot of dotMs: count letters "A" (.-), each followed by a letter gap, a
// word gap after every fifth.
FistRecord keyedFist(int letters, int dotMs, double dash, double letterGap, double wordGap) {
    FistRecord r;
    // The letter counter runs from 0, so word gaps fall after letters 5, 10, 15 and so on. Forty
    // letters give 80 marks, 32 letter gaps and 8 word gaps.
    for (int i = 0; i < letters; ++i) {
        r.marks.push_back({dotMs, KeyElement::dot});
        r.gaps.push_back({dotMs, KeySpace::element});
        // The cast cuts off any fraction of a millisecond. The ratios used here give whole values
        // at a 60 ms dot, such as 4.0 * 60 = 240, so the figures can be compared exactly.
        r.marks.push_back({int(dash * dotMs), KeyElement::dash});
        const bool wordEnds = i % 5 == 4;
        r.gaps.push_back({int((wordEnds ? wordGap : letterGap) * dotMs),
                          wordEnds ? KeySpace::word : KeySpace::letter});
    }
    r.characters = letters;
    // The time is fixed at a minute and is not the sum of the marks and gaps, so the characters
    // per minute equal the letter count.
    r.keyingMs = 60'000;
    return r;
}

}  // namespace

TEST(FistFigures, AHeavyFistReadsAsItWasKeyed) {
    const FistFigures f = fistFigures(keyedFist(40, 60, 4.0, 2.0, 7.0));
    // Forty letters of two marks.
    EXPECT_EQ(f.elements, 80);
    EXPECT_DOUBLE_EQ(f.dotMs, 60);
    EXPECT_DOUBLE_EQ(f.dashRatio, 4.0);
    EXPECT_DOUBLE_EQ(f.elementGap, 1.0);
    EXPECT_DOUBLE_EQ(f.letterGap, 2.0);
    EXPECT_DOUBLE_EQ(f.wordGap, 7.0);
    // The dots are identical, so they have no spread.
    EXPECT_DOUBLE_EQ(f.dotCv, 0);
    EXPECT_EQ(f.cpm, 40);  // 40 characters in a minute
    // A word counts as five characters: 40 / 5 = 8.
    EXPECT_EQ(f.wpm, 8);
}

TEST(FistFigures, SpreadIsTheCoefficientOfVariation) {
    // The deviations from the mean of 100 are all 10, so the standard deviation is 10, or 10 % of
    // the mean. This holds when dividing by the number of values; dividing by one less would give
    // about 11.5.
    const Spread s = spreadOf({90, 110, 90, 110});
    EXPECT_DOUBLE_EQ(s.mean, 100);
    EXPECT_DOUBLE_EQ(s.cvPercent, 10);
    EXPECT_EQ(spreadOf({}).count, 0);
}

TEST(FistFigures, EachRuleSpeaksJustPastItsEdge) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*change)(FistFigures&);
        const char* sentenceStart;  // nullptr: only the praise
    };
    const Case cases[] = {
        {"even fist", [](FistFigures&) {}, nullptr},
        {"dash 3.5", [](FistFigures& f) { f.dashRatio = 3.5; }, nullptr},
        {"dash 3.51", [](FistFigures& f) { f.dashRatio = 3.51; }, "Your dashes are too long"},
        {"dash 2.5", [](FistFigures& f) { f.dashRatio = 2.5; }, nullptr},
        {"dash 2.49", [](FistFigures& f) { f.dashRatio = 2.49; }, "Your dashes are too short"},
        {"letter 2.5", [](FistFigures& f) { f.letterGap = 2.5; }, nullptr},
        {"letter 2.49", [](FistFigures& f) { f.letterGap = 2.49; }, "Your letters run together"},
        {"word 5", [](FistFigures& f) { f.wordGap = 5; }, nullptr},
        {"word 4.9", [](FistFigures& f) { f.wordGap = 4.9; }, "Your words run together"},
        {"dots 20 %", [](FistFigures& f) { f.dotCv = 20; }, nullptr},
        {"dots 21 %", [](FistFigures& f) { f.dotCv = 21; }, "Your dots are uneven"},
        {"drift 15 %", [](FistFigures& f) { f.dotDriftPercent = 15; }, nullptr},
        {"slower 16 %", [](FistFigures& f) { f.dotDriftPercent = 16; },
         "Your speed drifts: you got 16 % slower"},
        {"faster 16 %", [](FistFigures& f) { f.dotDriftPercent = -16; },
         "Your speed drifts: you got 16 % faster"},
    };
    for (const Case& c : cases) {
        // Fresh, even figures for each case, so that a change made by one case cannot trigger a
        // rule in the next.
        FistFigures f = fistFigures(keyedFist(40, 60, 3.0, 3.0, 7.0));
        c.change(f);
        const std::vector<std::string> advice = fistAdvice(f);
        // ASSERT leaves the test here, so advice[0] below is never read from an empty list.
        ASSERT_EQ(advice.size(), 1u) << c.what;
        if (c.sentenceStart == nullptr)
            EXPECT_EQ(advice[0].rfind("Your timing is even", 0), 0u) << c.what << ": " << advice[0];
        else
            EXPECT_EQ(advice[0].rfind(c.sentenceStart, 0), 0u) << c.what << ": " << advice[0];
    }
}

TEST(FistFigures, AtMostThreeSentencesMostImportantFirst) {
    FistFigures f = fistFigures(keyedFist(40, 60, 4.5, 1.5, 3.0));
    // This breaks a fourth rule, after dashes over 3.5, letter gaps under 2.5 and word gaps under
    // 5. The uneven dots come last and are the one left out.
    f.dotCv = 40;
    const std::vector<std::string> advice = fistAdvice(f);
    ASSERT_EQ(advice.size(), 3u);
    EXPECT_EQ(advice[0].rfind("Your dashes are too long (4.5 dots)", 0), 0u) << advice[0];
    EXPECT_EQ(advice[1].rfind("Your letters run together (gap 1.5 dots)", 0), 0u) << advice[1];
    EXPECT_EQ(advice[2].rfind("Your words run together", 0), 0u) << advice[2];
}

TEST(FistFigures, ABrokenPatternNamesWhatOneElementMoreOrLessWouldBe) {
    // The patterns are looked up in the Morse table, and this plain TEST has no fixture to build
    // it.
    buildMorseTable();
    EXPECT_EQ(likelyCharacters("......"), "5");  // one dot too many
    EXPECT_EQ(likelyCharacters(".-*"), "ARW");   // the invalid element left out, a dot or a dash
    // One dash fewer is five dashes, the figure 0.
    EXPECT_EQ(likelyCharacters("------"), "0");
    EXPECT_EQ(likelyCharacters("--------"), "") << "two elements too many: no guess";
}
