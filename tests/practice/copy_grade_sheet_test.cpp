// The grade sheet's figures row keeps to one screen row, however long the copy.
#include "practice/copy_grade_sheet.h"

#include <gtest/gtest.h>

#include <string>

TEST(CopyGradeSheet, TheFiguresRowFitsTheScreenForALongCopy) {
    const GradedRun shortRun = gradeRun("PARIS PARIS", "PARIS PARIX", 10);
    EXPECT_EQ(gradeFigures(shortRun),
              "Sent 10, right 9, wrong 1, missed 0, extra 0, CER 10.0 %, 60 cpm = 12 WPM");
    // A thousand characters with four-digit counts: the WPM gives way, the rest stays.
    std::string sent, typed;
    for (int i = 0; i < 200; ++i) {
        sent += "ABCDE ";
        typed += i % 4 == 0 ? "ABXDE " : i % 4 == 1 ? "ABDE " : "ABCDEF ";
    }
    const std::string figures = gradeFigures(gradeRun(sent, typed, 400));
    EXPECT_LT(figures.size(), 80u) << figures;
    EXPECT_EQ(figures.rfind("Sent 1000, right ", 0), 0u) << figures;
    EXPECT_NE(figures.find(" cpm"), std::string::npos) << figures;
}
