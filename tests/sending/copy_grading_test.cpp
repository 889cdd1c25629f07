/*
 * Tests the grading of a typed copy against the text that was sent. alignCopy() pairs the
 * characters of both strings, with a gap where one side has none, and gradeCopy() counts the pairs
 * as right, wrong, missed or extra. The table compares the alignment as well as the counts, and a
 * last test follows one run to its error rate and confusions.
 */
#include "sending/copy_grading.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The alignment as two rows, a gap shown as '_'.
std::string rowOf(const std::vector<AlignedPair>& pairs, bool sentSide) {
    std::string row;
    for (const AlignedPair& p : pairs) {
        const char c = sentSide ? p.sent : p.typed;
        row.push_back(c == alignmentGap ? '_' : c);
    }
    return row;
}

}  // namespace

TEST(CopyGrading, AlignsTheCasesThatMatter) {
    struct Case {
        const char* what;
        const char* sent;
        const char* typed;
        const char* sentRow;
        const char* typedRow;
        int right, wrong, missed, extra;
    };
    // Word spaces are aligned but not counted: "ABCDE FGHIJ" has 11 characters and 10 right ones,
    // and a missed group leaves six gaps but only five missed. Two swapped letters count as two
    // wrong, not as one missed and one extra.
    const Case cases[] = {
        {"all right", "ABCDE FGHIJ", "ABCDE FGHIJ", "ABCDE FGHIJ", "ABCDE FGHIJ", 10, 0, 0, 0},
        {"missed", "ABCDE FGHIJ", "ABDE FGHIJ", "ABCDE FGHIJ", "AB_DE FGHIJ", 9, 0, 1, 0},
        {"extra", "ABCDE FGHIJ", "ABCXDE FGHIJ", "ABC_DE FGHIJ", "ABCXDE FGHIJ", 10, 0, 0, 1},
        {"wrong", "ABCDE", "ABQDE", "ABCDE", "ABQDE", 4, 1, 0, 0},
        {"swapped", "ABCDE", "ABDCE", "ABCDE", "ABDCE", 3, 2, 0, 0},
        {"missed word space", "ABCDE FGHIJ", "ABCDEFGHIJ", "ABCDE FGHIJ", "ABCDE_FGHIJ", 10, 0, 0,
         0},
        {"extra word space", "ABCDEFGHIJ", "ABCDE FGHIJ", "ABCDE_FGHIJ", "ABCDE FGHIJ", 10, 0, 0,
         0},
        {"empty copy", "ABC DE", "", "ABC DE", "______", 0, 0, 5, 0},
        {"copy longer than the text", "ABC", "ABC DEF", "ABC____", "ABC DEF", 3, 0, 0, 3},
        {"a whole group missed", "ABCDE FGHIJ KLMNO", "ABCDE KLMNO", "ABCDE FGHIJ KLMNO",
         "ABCDE______ KLMNO", 10, 0, 5, 0},
    };
    for (const Case& c : cases) {
        const std::vector<AlignedPair> pairs = alignCopy(c.sent, c.typed);
        EXPECT_EQ(rowOf(pairs, true), c.sentRow) << c.what;
        EXPECT_EQ(rowOf(pairs, false), c.typedRow) << c.what;
        const CopyGrade g = gradeCopy(pairs);
        EXPECT_EQ(g.right, c.right) << c.what;
        EXPECT_EQ(g.wrong, c.wrong) << c.what;
        EXPECT_EQ(g.missed, c.missed) << c.what;
        EXPECT_EQ(g.extra, c.extra) << c.what;
    }
}

TEST(CopyGrading, FiguresAndConfusionsOfARun) {
    const CopyGrade g = gradeCopy(alignCopy("QRQ QSQ ABC", "YRY QSY AB"));
    // Q is typed as Y three times and the final C is missing, so 9 sent characters give 5 right, 3
    // wrong and 1 missed. The rate is (3 + 1) / 9 in percent, about 44.4.
    EXPECT_EQ(g.sent, 9);
    EXPECT_EQ(g.right, 5);
    EXPECT_EQ(g.wrong, 3);
    EXPECT_EQ(g.missed, 1);
    EXPECT_NEAR(characterErrorRate(g), 400.0 / 9, 1e-9);
    ASSERT_EQ(g.confusions.size(), 1u);
    EXPECT_EQ(confusionText(g.confusions[0]), "Q taken for Y 3x");
    EXPECT_EQ(normalizedCopy("  ab\t c  "), "AB C");
}
