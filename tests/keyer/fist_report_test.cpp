// The fist report screen: the histograms' blocks, the figures, the advice and the broken
// characters as a student sees them, and the run's line in the fist history.
#include "keyer/fist_report.h"

#include "base/exercise_settings.h"
#include "morse/morse_table.h"
#include "platform/text_console.h"
#include "progress/fist_history.h"
#include "support/program_fixture.h"
#include "support/whole_file.h"

namespace {

const std::string full = "█", half = "▄";

// A heavy fist: dashes of four dots, letters run together at two dots, words at seven.
FistRecord heavyFist(int letters) {
    // The times are whole milliseconds at a 60 ms dot: a dash of 240 is 4 dots, a letter gap of
    // 120 is 2 and a word gap of 420 is 7.
    FistRecord r;
    for (int i = 0; i < letters; ++i) {
        r.marks.push_back({60, KeyElement::dot});
        r.gaps.push_back({60, KeySpace::element});
        r.marks.push_back({240, KeyElement::dash});
        const bool wordEnds = i % 5 == 4;
        r.gaps.push_back({wordEnds ? 420 : 120, wordEnds ? KeySpace::word : KeySpace::letter});
    }
    r.characters = letters;
    // Half a minute, so 40 letters come out as 80 characters per minute.
    r.keyingMs = 30'000;
    // Six dots match no character. The '*' marks the pattern as unread, and the report then offers
    // a guess for it.
    r.broken.push_back({"......", '*'});
    return r;
}

// Builds the Morse table after the base set-up, so that the report can name likely characters for
// broken patterns.
class FistReportTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        buildMorseTable();
    }
};

}  // namespace

TEST(FistReportHistogram, TheTallestBinFillsEveryRowAndOthersScale) {
    // Bins of one dot: four in bin 1, one in bin 3, one beyond the last bin.
    const std::vector<std::string> rows = histogramRows({1.2, 1.1, 1.0, 1.9, 3.5, 99}, 5, 1.0, 2);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], std::string(" ") + char(219) + "   ");
    // The tallest bin holds four and fills two rows, which is four half blocks. A bin with one
    // value gets a quarter of that, one lower half block (220) in the bottom row. The 99 lies past
    // the range and is counted in the last bin instead of being dropped.
    EXPECT_EQ(rows[1], std::string(" ") + char(219) + " " + char(220) + char(220));
    // With no values there is no tallest bin to scale by, yet the row keeps its full width of
    // three blanks.
    EXPECT_EQ(histogramRows({}, 3, 1.0, 1)[0], "   ") << "nothing keyed: no bars";
}

TEST_F(FistReportTest, TheReportShowsTheFiguresAdviceAndBrokenShapes) {
    // The key is queued first because the test cannot type once the call is running. The short run
    // below shows no report and queues none.
    m.typeKeys(" ");
    fistReportAfterRun(heavyFist(40));
    EXPECT_TRUE(screenContains("FIST REPORT")) << screenDump();
    // 40 characters in 30 s are 80 per minute, and 80 / 5 = 16 WPM.
    EXPECT_EQ(workText(16), "Speed: 16 WPM (80 cpm)   Dot: 60 ms   Dash: 4.00 dots");
    EXPECT_EQ(workText(17), "Gaps in dots: element 1.00   letter 2.00   word 7.00");
    EXPECT_EQ(workText(18),
              "Spread: dot 0.0 %  dash 0.0 %  element 0.0 %  letter 0.0 %  word 0.0 %");
    EXPECT_EQ(workText(19).rfind("Your dashes are too long (4.0 dots)", 0), 0u) << workText(19);
    EXPECT_EQ(workText(20).rfind("Your letters run together (gap 2.0 dots)", 0), 0u);
    EXPECT_EQ(workText(22), "Broken:  ...... =5?");
    EXPECT_NE(workText(5).find(full), std::string::npos) << "the dots' hump, at one dot";
    EXPECT_NE(workText(9).find("▲1"), std::string::npos) << workText(9);
    EXPECT_NE(workText(15).find("▲7"), std::string::npos) << workText(15);
    // Skips the header and the first 25 characters of the line, which are not compared. The match
    // runs to the end of the file, so it also proves that just one line was written.
    EXPECT_EQ(readWholeFile(fistHistoryFileName).substr(fistHistoryHeader.size()).substr(25),
              "\t16\t60\t4.00\t1.00\t2.00\t7.00\t0.0\t0.0\n");
}

TEST_F(FistReportTest, AShortRunOrTheSettingOffShowsNoReport) {
    fistReportAfterRun(heavyFist(9));  // 18 elements
    EXPECT_FALSE(screenContains("FIST REPORT"));
    EXPECT_EQ(readWholeFile(fistHistoryFileName), "") << "too few elements to measure";
    exerciseSettings.fistReport = 0;
    // Ten letters are 20 elements, enough to be measured, so only the setting keeps the report
    // away.
    fistReportAfterRun(heavyFist(10));
    EXPECT_FALSE(screenContains("FIST REPORT"));
    EXPECT_NE(readWholeFile(fistHistoryFileName), "") << "the figures are kept all the same";
}

TEST_F(FistReportTest, APatternReadOnlyAfterTheWindowsMovedShowsWhatWasRead) {
    FistRecord r = heavyFist(40);
    r.broken.push_back({".-", 'A'});
    m.typeKeys(" ");
    fistReportAfterRun(r);
    // Broken patterns appear in the order they were recorded. The one with '*' gets a guess and a
    // question mark, the one with a letter shows what was read.
    EXPECT_EQ(workText(22), "Broken:  ...... =5?  .- read A");
}
