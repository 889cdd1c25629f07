#include "progress/progress_view.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "progress/history.h"
#include "progress/progress_figures.h"
#include "support/program_fixture.h"
#include "support/whole_file.h"

namespace {

void writeHistory(const std::string& text) {
    writeWholeFile(historyFileName, text);
}

// Ends with its own line break, so records can follow it directly, and header + "\n" gives an
// empty line.
const std::string header = std::string(historyHeader);

// Two weeks before the chart's four weeks end, a week in them with nothing but a damaged line,
// and the last two weeks. Today is Wednesday 2026-12-23.
const std::string smallHistory =
    header +
    "2026-11-20T09:00:00+01:00\tlesson\t1 new characters\t50\t10\t300\t360\t\t\n"
    "2026-12-01T09:00:00+01:00\tlesson\t2 all characters\t54\t11\t450\t500\t\t\n"
    "2026-12-10T10:00:00+01:00\tlesson\t2 new characters\tfast\t\t10\t12\t\t\n"
    "2026-12-14T18:30:00+01:00\tKA..AR timing\t\t48\t10\t40\t50\t2\t\n"
    "2026-12-15T18:00:00+01:00\ttext file\tqso1.klr\t60\t12\t900\t900\t\t\n"
    "2026-12-15T18:20:00+01:00\tverified copy\ttest.COD\t\t\t200\t0\t6\tQYYHÄQ\n"
    "2026-12-22T07:15:00+01:00\trandom groups\t\t72\t14\t600\t500\t\t\n"
    "2026-12-22T21:05:00+01:00\tverified copy\ttest.COD\t\t\t200\t0\t2\tY \n"
    "2026-12-23T07:00:00+01:00\tkeyboard sending\t\t\t\t12\t0\t\t\n"
    "2026-12-23T07:10:00+01:00\tQSO contact\t\t\t\t\t120\t\t\n";

// Sets today alone and leaves the other choices at their defaults. Passing the date in keeps the
// four weeks of the chart independent of the clock.
ProgressRequest requestFor(int year, int month, int day) {
    ProgressRequest request;
    request.today = {year, month, day};
    return request;
}

// Counts UTF-8 characters by leaving out continuation bytes (10xxxxxx), taking one column for each
// character. A full block is three bytes but counts once; size() would make a bar three times too
// wide.
std::size_t columns(const std::string& line) {
    std::size_t count = 0;
    for (unsigned char c : line)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

std::string withoutEscapes(const std::string& text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\x1b') {
            // Lands on the m that closes a colour sequence, and the loop's ++i then steps past it,
            // so "\x1b[32m" leaves nothing behind.
            i = text.find('m', i);
            continue;
        }
        plain += text[i];
    }
    return plain;
}

}  // namespace

class ProgressViewTest : public ProgramTest {};

// Six weeks from the Monday before the first day; days before it and after today are blank.
// The longest day is 15 minutes, under the smallest scale of 30, so each shade is 8 minutes.
const char* const smallHistoryView =
    "Practice minutes per day   · none  ░ 1-8  ▒ 9-16  ▓ 17-24  █ 25-32 min\n"
    "    Nov Dec\n"
    " Mo   · · · ░░·\n"
    " Tu   · ░░· ▒▒░░\n"
    " We   · · · · ░░\n"
    " Th   · · · ·\n"
    " Fr ░░· · · ·\n"
    " Sa · · · · ·\n"
    " Su · · · · ·\n"
    "Speed and errors per week, the last weeks practised\n"
    "  week      from        minutes  copy cpm  WPM  keying cpm  copy errors\n"
    "  2026-W47  2026-11-16        6        50   10           -            -\n"
    "  2026-W49  2026-11-30        8        54   11           -            -\n"
    "  2026-W51  2026-12-14       16        60   12          48        3.0 %\n"
    "  2026-W52  2026-12-21       10        72   14           -        1.0 %\n"
    "Characters missed most often in verified copies\n"
    "  Y 3   Q 2   H 1   Ä 1\n"
    "Totals\n"
    "  practice  0 h 41 min on 6 days, 9 exercises, 2026-11-20 to 2026-12-23\n"
    "  copying   2250 characters at 60 cpm = 12 WPM\n"
    "  keying    40 characters at 48 cpm in KA..AR timings\n"
    "  verified  2 copies, 8 errors in 400 characters (2.0 %)\n"
    "  1 damaged line skipped\n";

TEST_F(ProgressViewTest, SmallHistoryAsPlainText) {
    writeHistory(smallHistory);
    const ProgressView view = progressView(requestFor(2026, 12, 23));
    EXPECT_FALSE(view.readFailed);
    // The copying speed weighs exercises by their time: 2250 characters in 2260 s give 60 cpm,
    // where a plain mean of 50, 54, 60 and 72 would give 59. The missed strings "QYYHÄQ" and "Y "
    // add up to Y 3, Q 2, H 1 and Ä 1; the space is not listed.
    EXPECT_EQ(view.text, smallHistoryView);
}

// On a terminal the same text, with the headings bold, the practised days green, the missed
// characters yellow and the damaged lines red.
TEST_F(ProgressViewTest, SmallHistoryInColour) {
    writeHistory(smallHistory);
    ProgressRequest request = requestFor(2026, 12, 23);
    request.colour = true;
    const std::string text = progressView(request).text;
    EXPECT_EQ(withoutEscapes(text), smallHistoryView);
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(
        line.rfind("\x1b[1mPractice minutes per day\x1b[0m   · none  \x1b[32m░\x1b[0m 1-8", 0), 0u)
        << line;
    for (int i = 0; i < 3; ++i) std::getline(lines, line);
    EXPECT_EQ(line, " Tu   · \x1b[32m░░\x1b[0m· \x1b[32m▒▒\x1b[0m\x1b[32m░░\x1b[0m");
    EXPECT_NE(text.find("  \x1b[1;33mY\x1b[0m 3   \x1b[1;33mQ\x1b[0m 2   \x1b[1;33mH\x1b[0m 1   "
                        "\x1b[1;33mÄ\x1b[0m 1\n"),
              std::string::npos);
    EXPECT_NE(text.find("\n  \x1b[31m1 damaged line skipped\x1b[0m\n"), std::string::npos);
}

// Whatever the history's length, the view fits an 80 x 25 terminal with the prompt below it:
// the calendar keeps the last weeks its columns hold, the weekly table the rows left over.
TEST_F(ProgressViewTest, AHistoryOfAnyLengthFitsTheTerminal) {
    const struct {
        const char* what;
        int days;
        int fewestWeeksListed;
    } cases[] = {{"one day", 1, 1}, {"28 days", 28, 4}, {"three years", 3 * 365, 4}};
    const int today = dayNumber({2026, 12, 23});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every kind of total and a missed list of two rows: the view at its tallest.
        std::string history = header + "a damaged line\n";
        for (int day = today - c.days + 1; day <= today; ++day) {
            const std::string date = dateText(day) + "T09:00:00+01:00\t";
            history += date + "lesson\t1 new characters\t60\t12\t300\t" +
                       std::to_string(60 * (day % 90)) + "\t\t\n" + date +
                       "KA..AR timing\t\t48\t10\t40\t50\t2\t\n" + date +
                       "verified copy\tx.COD\t\t\t20000\t0\t9\t1234567890\n";
        }
        writeHistory(history);
        const std::string text = progressView(requestFor(2026, 12, 23)).text;
        std::istringstream lines(text);
        int rows = 0;
        for (std::string line; std::getline(lines, line); ++rows)
            EXPECT_LE(columns(line), 80u) << line;
        EXPECT_LE(rows, 24) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), rows);
        std::size_t weekRows = 0;
        for (std::size_t at = text.find("\n  20"); at != std::string::npos;
             at = text.find("\n  20", at + 1))
            ++weekRows;
        EXPECT_GE(weekRows, static_cast<std::size_t>(c.fewestWeeksListed)) << text;
        EXPECT_NE(text.find("  2026-W52  2026-12-21"), std::string::npos) << "the last week";
    }
}

// --since leaves out what came before in every section: the calendar's days, the weekly table,
// the characters missed and the totals.
TEST_F(ProgressViewTest, SinceTrimsEverySection) {
    writeHistory(smallHistory);
    ProgressRequest request = requestFor(2026, 12, 23);
    request.sinceSet = true;
    request.since = {2026, 12, 16};
    EXPECT_EQ(progressView(request).text,
              "Practice minutes per day   · none  ░ 1-8  ▒ 9-16  ▓ 17-24  █ 25-32 min\n"
              "    Dec\n"
              " Mo   ·\n"
              " Tu   ░░\n"
              " We · ░░\n"
              " Th ·\n"
              " Fr ·\n"
              " Sa ·\n"
              " Su ·\n"
              "Speed and errors per week, the last weeks practised\n"
              "  week      from        minutes  copy cpm  WPM  keying cpm  copy errors\n"
              "  2026-W52  2026-12-21       10        72   14           -        1.0 %\n"
              "Characters missed most often in verified copies\n"
              "  Y 1\n"
              "Totals\n"
              "  practice  0 h 10 min on 2 days, 4 exercises, 2026-12-22 to 2026-12-23\n"
              "  copying   600 characters at 72 cpm = 14 WPM\n"
              "  verified  1 copy, 2 errors in 200 characters (1.0 %)\n"
              "  1 damaged line skipped\n");
}

TEST_F(ProgressViewTest, WeeklyTableTabSeparatedSinceADate) {
    writeHistory(smallHistory);
    ProgressRequest request = requestFor(2026, 12, 23);
    request.tsv = true;
    request.sinceSet = true;
    request.since = {2026, 12, 1};
    // The week of 2026-11-20 drops out, while 2026-W49 still starts on its Monday, the day before
    // since. A value that cannot be worked out is an empty field: no copies were verified in that
    // week, so it has 0 characters, 0 errors and no percentage.
    EXPECT_EQ(progressView(request).text,
              "week\tfrom\tminutes\texercises\tcopy_cpm\tcopy_wpm\tkeying_cpm\tverified_characters"
              "\terrors\terror_percent\n"
              "2026-W49\t2026-11-30\t8\t1\t54\t11\t\t0\t0\t\n"
              "2026-W51\t2026-12-14\t16\t3\t60\t12\t48\t200\t6\t3.0\n"
              "2026-W52\t2026-12-21\t10\t4\t72\t14\t\t200\t2\t1.0\n");
}

TEST_F(ProgressViewTest, NothingToShowIsOneFriendlyLine) {
    // Has to outlive the table below, which keeps pointers into it.
    const std::string noHistory =
        "No practice history in this folder yet: finish an exercise and it begins.\n";
    const struct {
        const char* what;
        const char* history;  // nullptr: no file
        bool since;
        const char* view;
    } cases[] = {
        {"no file", nullptr, false, noHistory.c_str()},
        {"an empty file", "", false, noHistory.c_str()},
        {"the header alone", historyHeader.data(), false, noHistory.c_str()},
        {"only damaged lines", "a\nb\tc\n", false,
         "No readable practice in this folder's history: 2 damaged lines skipped.\n"},
        {"nothing since", smallHistory.c_str(), true,
         "No practice since 2027-01-01 in this folder's history.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the file of the case before, so that a null history really means no file; on the
        // first pass there may be nothing to remove.
        std::remove(historyFileName);
        if (c.history != nullptr) writeHistory(c.history);
        ProgressRequest request = requestFor(2027, 1, 2);
        // The since date is filled in for each case, but it counts only where this flag is set.
        request.sinceSet = c.since;
        request.since = {2027, 1, 1};
        const ProgressView view = progressView(request);
        EXPECT_FALSE(view.readFailed);
        EXPECT_EQ(view.text, c.view);
    }
}

// Each damaged line is skipped and counted; the good line between them still counts.
TEST_F(ProgressViewTest, DamagedLinesAreSkippedAndCounted) {
    // Stands in the history three times, and 3 × 500 s give the 25 minutes expected below. An
    // entry wrongly accepted would raise the 3 exercises and lower the count of damaged lines.
    const std::string good = "2026-12-22T07:15:00+01:00\trandom groups\t\t72\t14\t600\t500\t\t\n";
    const char* const damaged[] = {
        "2026-12-22T07:15:00+01:00\trandom groups\t\t72\t14\t600\t500\t\n",      // 8 fields
        "2026-12-22T07:15:00+01:00\trandom groups\t\t72\t14\t600\t500\t\t\t\n",  // 10 fields
        "2026-02-30T07:15:00+01:00\trandom groups\t\t72\t14\t600\t500\t\t\n",    // no such day
        "2026-12-22 07:15:00\trandom groups\t\t72\t14\t600\t500\t\t\n",
        "2026-12-22T25:15:00+01:00\trandom groups\t\t72\t14\t600\t500\t\t\n",
        "2026-12-22T07:15:00+1\trandom groups\t\t72\t14\t600\t500\t\t\n",
        "1066-10-14T07:15:00+01:00\trandom groups\t\t72\t14\t600\t500\t\t\n",
        "2026-12-22T07:15:00+01:00\tgroups\t\t72\t14\t600\t500\t\t\n",  // no such exercise
        "2026-12-22T07:15:00+01:00\trandom groups\t\t72\t14\t600\t-5\t\t\n",
        "2026-12-22T07:15:00+01:00\trandom groups\t\t72\t14\t6o0\t500\t\t\n",
        "2026-12-22T07:15:00+01:00\trandom groups\t\t72\t14\t99999999999\t500\t\t\n",
        "\x7f\x01binary\n",
    };
    std::string history = header + good;
    for (const char* line : damaged) history += line;
    history += std::string(100'000, 'x') + "\n";          // longer than any line the program writes
    history += good.substr(0, good.size() - 1) + "\r\n";  // a spreadsheet's line end is fine
    // Neither the second header nor the empty line counts as damaged: the 13 are the 12 entries of
    // the table and the overlong line.
    history += header + "\n" + good;                      // two files joined, an empty line
    writeHistory(history);
    const std::string text = progressView(requestFor(2026, 12, 23)).text;
    EXPECT_NE(text.find("  practice  0 h 25 min on 1 day, 3 exercises"), std::string::npos) << text;
    EXPECT_NE(text.find("  13 damaged lines skipped\n"), std::string::npos) << text;
}

// Lines that run across the reader's blocks count once each.
TEST_F(ProgressViewTest, AHistoryLargerThanAReadBlockCountsEveryLine) {
    std::string history = header;
    const int lines = 5000;  // about 300 KB
    // Each exercise lasts 6 s, so 5000 of them make 30000 s, or 8 h 20 min. A single lost line
    // would change the number of exercises.
    for (int i = 0; i < lines; ++i)
        history += "2026-12-22T07:15:00+01:00\tlesson\t3 new characters\t60\t12\t" +
                   std::to_string(i % 7) + "\t6\t\t\n";
    writeHistory(history);
    const std::string text = progressView(requestFor(2026, 12, 23)).text;
    EXPECT_NE(text.find("  practice  8 h 20 min on 1 day, 5000 exercises"), std::string::npos)
        << text;
    // A line torn at the edge of a block would leave pieces that cannot be read as records.
    EXPECT_EQ(text.find("damaged"), std::string::npos);
}

// Large figures stay within 80 columns: a day of 30 hours, counts in the millions.
TEST_F(ProgressViewTest, LargeFiguresStayWithin80Columns) {
    std::string history = header;
    for (int i = 0; i < 300; ++i)
        history += "2026-12-22T07:15:00+01:00\tverified copy\tx.COD\t\t\t1200\t360\t1200\t" +
                   std::string(1200, static_cast<char>('A' + i % 12)) + "\n";
    writeHistory(history);
    const std::string text = progressView(requestFor(2026, 12, 23)).text;
    std::istringstream lines(text);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        EXPECT_LE(columns(line), 80u) << line;
    EXPECT_GT(count, 15);
    EXPECT_NE(text.find("  A 30000   B 30000"), std::string::npos) << text;
    EXPECT_NE(text.find("\n  H 30000   I 30000   J 30000\n"), std::string::npos) << text;
}

TEST_F(ProgressViewTest, AHistoryThatCannotBeReadIsSaid) {
    ASSERT_EQ(mkdir(historyFileName, 0755), 0);  // a folder in its place
    const ProgressView view = progressView(requestFor(2026, 12, 23));
    // A missing file is no failure, as the "no file" case shows; something there that cannot be
    // read is.
    EXPECT_TRUE(view.readFailed);
    EXPECT_EQ(view.text, "The practice history .zam-morse-history.tsv cannot be read.\n");
}

// A history written by something else may hold any byte: none of it reaches the terminal as a
// control (bell, carriage return, shift out, C1 controls, bytes that are no UTF-8).
TEST_F(ProgressViewTest, ControlBytesOfTheHistoryShowAsGlyphsOrPlaceholders) {
    writeHistory(header +
                 "2026-12-22T21:05:00+01:00\tverified copy\tx\x07.COD\t\t\t200\t0\t4\t"
                 "\x07\r\x0e\xc2\x85\xff\x7f\n");
    const std::string text = progressView(requestFor(2026, 12, 23)).text;
    for (const unsigned char c : text)
        EXPECT_TRUE(c >= ' ' || c == '\n') << static_cast<int>(c) << "\n" << text;
    EXPECT_EQ(text.find("\xc2\x85"), std::string::npos) << text;
    EXPECT_EQ(text.find('\x7f'), std::string::npos) << text;
    EXPECT_NE(text.find("• 1"), std::string::npos) << text;  // the bell's glyph
    EXPECT_NE(text.find("� 2"), std::string::npos) << text;  // U+0085 and the stray byte
}
