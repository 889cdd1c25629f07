// The sending figures of --progress from the fist history: weekly medians, the runs
// tab-separated, --since, damaged lines, and the whole view still on one screen.
#include "progress/sending_view.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "progress/character_record.h"
#include "progress/history.h"
#include "progress/progress_view.h"
#include "support/program_fixture.h"

namespace {

// Each good line ends with the dash spread before the dot spread, the reverse of the weekly view's
// columns. Three runs fall in ISO week 51 (Monday 14 to Wednesday 16 December) and one in week 52.
// The line without tabs counts as damaged.
const std::string runs = std::string(fistHistoryHeader) +
                         "2026-12-14T18:00:00+01:00\t12\t100\t3.50\t1.10\t2.00\t7.00\t10.0\t8.0\n"
                         "2026-12-15T18:00:00+01:00\t13\t92\t3.10\t1.00\t2.60\t6.50\t12.0\t9.0\n"
                         "2026-12-16T18:00:00+01:00\t14\t86\t3.30\t1.00\t2.40\t6.90\t11.0\t7.0\n"
                         "not a run\n"
                         "2026-12-22T18:00:00+01:00\t15\t80\t3.00\t1.00\t3.00\t7.10\t9.5\t6.5\n";

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before a view reads it. Truncation makes each call replace the earlier contents.
void writeFile(const char* name, const std::string& text) {
    std::ofstream(name, std::ios::binary | std::ios::trunc) << text;
}

int lineCount(const std::string& text) {
    std::istringstream in(text);
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

ProgressRequest december23() {
    ProgressRequest request;
    request.today = {2026, 12, 23};
    return request;
}

class SendingViewTest : public ProgramTest {};

}  // namespace

TEST_F(SendingViewTest, WeeksShowTheMediansOfTheirRuns) {
    writeFile(fistHistoryFileName, runs);
    ProgressRequest request = december23();
    request.fist = true;
    const ProgressView view = progressView(request);
    // Week 51 sorts its letter gaps to 2.00, 2.40, 2.60 and shows 2.40, where a mean would give
    // 2.33. A week with a single run shows that run's own figures.
    EXPECT_EQ(view.text,
              "Sending: the keyer runs' medians (in dots)\n"
              "  week       runs  dash/dot  letter gap  dot spread  dash spread\n"
              "  2026-W51      3      3.30        2.40       8.0 %       11.0 %\n"
              "  2026-W52      1      3.00        3.00       6.5 %        9.5 %\n");
}

TEST_F(SendingViewTest, TheTsvHasOneLineARunAndSinceTrimsIt) {
    writeFile(fistHistoryFileName, runs);
    ProgressRequest request = december23();
    request.fist = true;
    request.tsv = true;
    request.sinceSet = true;
    // The starting day itself is kept: the run of 15 December stays, the one of 14 December goes.
    request.since = {2026, 12, 15};
    EXPECT_EQ(progressView(request).text,
              "time\twpm\tdot_ms\tdash_ratio\telement_gap\tletter_gap\tword_gap\tdash_cv\tdot_cv\n"
              "2026-12-15T18:00:00+01:00\t13\t92\t3.10\t1.00\t2.60\t6.50\t12.0\t9.0\n"
              "2026-12-16T18:00:00+01:00\t14\t86\t3.30\t1.00\t2.40\t6.90\t11.0\t7.0\n"
              "2026-12-22T18:00:00+01:00\t15\t80\t3.00\t1.00\t3.00\t7.10\t9.5\t6.5\n");
    // With INT_MIN as the starting day no run is left out, so the one of 14 December is back. The
    // damaged line is counted apart from the four runs.
    FistRuns read;
    readFistRuns(INT_MIN, read);
    EXPECT_EQ(read.runs.size(), 4u);
    EXPECT_EQ(read.damaged, 1);
}

TEST_F(SendingViewTest, WithoutRunsTheViewSaysHowToMakeOne) {
    ProgressRequest request = december23();
    request.fist = true;
    EXPECT_EQ(progressView(request).text.rfind("No fist report in this folder yet", 0), 0u);
    writeFile(fistHistoryFileName, runs);
    request.sinceSet = true;
    // One day after the newest run, so the file holds runs but none is left to show.
    request.since = {2026, 12, 23};
    EXPECT_EQ(progressView(request).text, "No fist report since 2026-12-23.\n");
}

// A long history fills the weekly table; a short one with a character record leaves the
// sending figures the rows the table does not need.
TEST_F(SendingViewTest, TheWholeViewKeepsToTheScreenWithTheSendingSection) {
    const std::string characters = std::string(characterRecordHeader) +
                                   "2026-12-22T18:00:00+01:00\ttyped copy\tQ\t4\t1\tYY\t\n"
                                   "2026-12-22T18:00:00+01:00\ttyped copy\tK\t4\t3\tR\t\n"
                                   "2026-12-22T18:00:00+01:00\ttyped copy\tM\t4\t4\t\t\n";
    for (const int days : {1, 28}) {
        std::string history(historyHeader);
        for (int day = 1; day <= days; ++day) {
            char line[120];
            // Days 1 to 23 become 1 to 23 December, and 24 to 28 become 4 to 8 November (24 - 20 =
            // 4). The long history so touches five ISO weeks, and its last lines are earlier than
            // those before them.
            std::snprintf(line, sizeof line,
                          "2026-%02d-%02dT09:00:00+01:00\trandom groups\t\t72\t14\t600\t500\t\t\n",
                          day <= 23 ? 12 : 11, day <= 23 ? day : day - 20);
            history += line;
        }
        writeFile(historyFileName, history);
        writeFile(fistHistoryFileName, runs);
        // The second pass empties the record written by the first, as both passes use the same
        // folder.
        writeFile(characterRecordFileName, days == 1 ? characters : std::string());
        const std::string text = progressView(december23()).text;
        EXPECT_NE(text.find("Sending: the keyer runs' medians"), std::string::npos)
            << days << " days\n"
            << text;
        EXPECT_LE(lineCount(text), 25) << text;
    }
}
