/*
 * Turns a finished run into a screen of histograms, figures, advice and broken patterns, and into
 * one history entry. fistReportAfterRun works out the figures once, drops short runs, records the
 * history and then, if the setting asks for it, passes record and figures to runFistReport. That
 * draws on fixed rows: lengths in milliseconds are divided by the student's own dot, counted into
 * bins by histogramRows and drawn above a scale built from the same bin width.
 */
#include "keyer/fist_report.h"

#include <algorithm>

#include "base/exercise_settings.h"
#include "base/screen_frame.h"
#include "base/setting_text.h"
#include "base/settings.h"
#include "base/title_box.h"
#include "keyer/keyer_screen.h"
#include "morse/morse_table.h"
#include "platform/keyboard.h"
#include "platform/models/cp437.h"
#include "platform/text_console.h"
#include "progress/fist_history.h"

namespace {

constexpr unsigned char fullBlock = 219;
constexpr unsigned char lowerHalfBlock = 220;
constexpr unsigned char idealMark = 30;  // ▲
constexpr int histogramColumn = 5;
// 36 bins of 2 columns make bars 72 columns wide, so from histogramColumn they fill columns 5 to
// 76.
constexpr int histogramBins = 36;
constexpr int columnsPerBin = 2;
constexpr int histogramRowCount = 4;
constexpr int brokenShown = 5;

// One histogram on the screen: what it shows and where its ideal lengths lie.
struct HistogramLayout {
    const char* label;
    double binDots;
    std::vector<int> ideals;
};
// Six bins to a dot let the 36 bins span 0 to 6 dots, twice the ideal dash.
const HistogramLayout keyDownLayout{"Key down, in dots (", 1.0 / 6, {1, 3}};
// Four bins to a dot span 9 dots, so the ideal word gap of 7 still lies on the scale.
const HistogramLayout keyUpLayout{"Key up, in dots (", 0.25, {1, 3, 7}};

// Dialogue rows of the report.
constexpr int titleRow = 1;
// A histogram takes six rows: label, four rows of bars, scale. Key down fills rows 4 to 9, key up
// 10 to 15, and the figures 16 to 18, so a change to histogramRowCount means moving the rows below
// as well.
constexpr int keyDownRow = 4;
constexpr int keyUpRow = 10;
constexpr int figuresRow = 16;
// Rows 19 to 21 hold up to three sentences; a fourth would land on brokenRow.
constexpr int adviceRow = 19;
constexpr int brokenRow = 22;
constexpr int leaveRow = 23;

// With a dot length of 0 each length becomes 0, which avoids the division and puts them all in the
// first bin.
std::vector<double> inDots(const std::vector<int>& lengthsMs, double dotMs) {
    std::vector<double> dots;
    for (int ms : lengthsMs) dots.push_back(dotMs > 0 ? ms / dotMs : 0);
    return dots;
}

std::vector<int> markLengths(const FistRecord& r) {
    std::vector<int> lengths;
    for (const KeyMark& m : r.marks) lengths.push_back(m.ms);
    return lengths;
}

std::vector<int> gapLengths(const FistRecord& r) {
    std::vector<int> lengths;
    for (const KeyGap& g : r.gaps) lengths.push_back(g.ms);
    return lengths;
}

// The scale under a histogram: each whole dot's number at its column, the ideal lengths
// marked before theirs.
std::string axisRow(const HistogramLayout& layout) {
    const int columns = histogramBins * columnsPerBin;
    std::string axis(std::size_t(columns), ' ');
    // Must follow the bin width used for the bars: 2 / (1/6) gives 12 columns a dot for key down,
    // 2 / 0.25 gives 8 for key up.
    const double columnsPerDot = columnsPerBin / layout.binDots;
    for (int dot = 0; dot * columnsPerDot < columns; ++dot) {
        const auto at = std::size_t(dot * columnsPerDot);
        axis[at] = char('0' + dot % 10);
        // For key down the 3 stands at offset 36 and its mark at 35. An ideal at offset 0 has no
        // column before it, and at - 1 would wrap round.
        if (std::find(layout.ideals.begin(), layout.ideals.end(), dot) != layout.ideals.end() &&
            at > 0)
            axis[at - 1] = char(idealMark);
    }
    return axis;
}

// Closes the bracket that the label opens; the ideals 1, 3 and 7 are joined as "1, 3 and 7", and 1
// and 3 as "1 and 3".
std::string idealsText(const HistogramLayout& layout) {
    std::string text = layout.label;
    text += char(idealMark);
    text += " ideal";
    for (std::size_t i = 0; i < layout.ideals.size(); ++i)
        text += (i == 0                          ? " "
                 : i + 1 == layout.ideals.size() ? " and "
                                                 : ", ") +
                std::to_string(layout.ideals[i]);
    return text + ")";
}

void drawHistogram(int row, const HistogramLayout& layout, const std::vector<double>& dots) {
    writeAt(1, row, idealsText(layout));
    const std::vector<std::string> bars =
        histogramRows(dots, histogramBins, layout.binDots, histogramRowCount);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        std::string wide;
        // Repeating each bin's character keeps the bars in step with axisRow, which counts in
        // screen columns.
        for (char c : bars[i]) wide += std::string(columnsPerBin, c);
        writeAt(histogramColumn, row + 1 + int(i), wide);
    }
    writeAt(histogramColumn, row + 1 + histogramRowCount, axisRow(layout));
}

// A dash stands for a length that was not keyed, so that a 0 in the figures is not read as a
// measurement; the unit is dropped with it.
std::string figure(bool keyed, double value, int count, const char* unit = "") {
    return keyed ? decimals(value, count) + unit : std::string("-");
}

void drawFigures(const FistFigures& f) {
    writeAt(1, figuresRow,
            "Speed: " + std::to_string(f.wpm) + " WPM (" + std::to_string(f.cpm) +
                " cpm)   Dot: " + decimals(f.dotMs, 0) +
                " ms   Dash: " + figure(f.hasDashes, f.dashRatio, 2, " dots"));
    writeAt(1, figuresRow + 1,
            "Gaps in dots: element " + figure(f.elements > 1, f.elementGap, 2) + "   letter " +
                figure(f.hasLetterGaps, f.letterGap, 2) + "   word " +
                figure(f.hasWordGaps, f.wordGap, 2));
    writeAt(1, figuresRow + 2,
            "Spread: dot " + figure(f.hasDots, f.dotCv, 1, " %") + "  dash " +
                figure(f.hasDashes, f.dashCv, 1, " %") + "  element " +
                figure(f.elements > 1, f.elementGapCv, 1, " %") + "  letter " +
                figure(f.hasLetterGaps, f.letterGapCv, 1, " %") + "  word " +
                figure(f.hasWordGaps, f.wordGapCv, 1, " %"));
}

void drawAdvice(const FistFigures& f) {
    const std::vector<std::string> advice = fistAdvice(f);
    // Each sentence keeps to its own row: a long one is cut, not wrapped onto the next.
    for (std::size_t i = 0; i < advice.size(); ++i)
        writeAt(1, adviceRow + int(i), advice[i].substr(0, screenColumns - 1));
}

void drawBroken(const FistRecord& r) {
    if (r.broken.empty()) return;
    std::string text = "Broken:";
    for (std::size_t i = 0; i < r.broken.size() && int(i) < brokenShown; ++i) {
        const BrokenCharacter& b = r.broken[i];
        text += "  " + b.pattern + " ";
        // A pattern that did get a reading shows that character; the others get a guess from their
        // shape.
        if (b.reading != undecodedCharacter) {
            text += std::string("read ") + b.reading;  // only after the windows moved
            continue;
        }
        // At most four candidates are shown, and a lone "?" when no character is one element away.
        const std::string guess = likelyCharacters(b.pattern);
        text += guess.empty() ? std::string("?") : "=" + guess.substr(0, 4) + "?";
    }
    writeAt(1, brokenRow, text.substr(0, screenColumns - 1));
}

// Carries the speed in words, the dot, the ratio, the gaps and the dot and dash spreads; the gap
// spreads and the drift are not passed on.
FistHistoryEntry historyEntry(const FistFigures& f) {
    FistHistoryEntry e;
    e.wpm = f.wpm;
    e.dotMs = f.dotMs;
    e.dashRatio = f.dashRatio;
    e.elementGap = f.elementGap;
    e.letterGap = f.letterGap;
    e.wordGap = f.wordGap;
    e.dashCv = f.dashCv;
    e.dotCv = f.dotCv;
    return e;
}

}  // namespace

// Needs at least one bin and a binDots above 0. Counts the lengths first, then scales each bin
// against the tallest.
std::vector<std::string> histogramRows(const std::vector<double>& lengthsInDots, int bins,
                                       double binDots, int rows) {
    std::vector<int> counts(std::size_t(bins), 0);
    for (double length : lengthsInDots) {
        // A length on a boundary goes to the upper bin: with 0.25 dots a bin, 1.0 falls in bin 4.
        // The clamp gathers overlong lengths in the last bin and keeps the index in range.
        const int bin = std::clamp(int(length / binDots), 0, bins - 1);
        ++counts[std::size_t(bin)];
    }
    // The floor of 1 keeps the division below valid when there are no lengths.
    const int tallest = std::max(1, *std::max_element(counts.begin(), counts.end()));
    const int levels = rows * 2;  // each row holds a lower half and a full block
    std::vector<std::string> lines(std::size_t(rows), std::string(std::size_t(bins), ' '));
    for (int bin = 0; bin < bins; ++bin) {
        const int count = counts[std::size_t(bin)];
        // Rounded to the nearest half row, but a bin that holds anything shows at least one. With
        // 8 levels and a tallest bin of 10, a count of 3 gives (24 + 5) / 10 = 2, one full block;
        // 1 of 20 would round to 0 and is raised to 1.
        const int height = count == 0 ? 0 : std::max(1, (count * levels + tallest / 2) / tallest);
        for (int row = 0; row < rows; ++row) {
            const int fromBottom = rows - 1 - row;
            // What is left of the bar above the rows below this one: a height of 3 leaves 3 for
            // the bottom row, a full block, and 1 for the next, a half block.
            const int filled = height - fromBottom * 2;
            char& cell = lines[std::size_t(row)][std::size_t(bin)];
            if (filled >= 2)
                cell = char(fullBlock);
            else if (filled == 1)
                cell = char(lowerHalfBlock);
        }
    }
    return lines;
}

// Applies no minimum and writes no history; those belong to fistReportAfterRun. Returns only after
// a key, which is thrown away.
void runFistReport(const FistRecord& record, const FistFigures& figures) {
    drawKeyerScreen();
    drawTitleBox(30, titleRow, "     FIST REPORT     ");
    drawHistogram(keyDownRow, keyDownLayout, inDots(markLengths(record), figures.dotMs));
    drawHistogram(keyUpRow, keyUpLayout, inDots(gapLengths(record), figures.dotMs));
    drawFigures(figures);
    drawAdvice(figures);
    drawBroken(record);
    writeAt(1, leaveRow, "Any key: back to the keyer menu.");
    readKey();
}

void fistReportAfterRun(const FistRecord& record) {
    const FistFigures figures = fistFigures(record);
    // A run below the minimum of 20 elements leaves no trace, neither on the screen nor in the
    // history.
    if (figures.elements < fistReportMinimumElements) return;
    // Recorded before the setting is looked at, so the history grows even with the report switched
    // off.
    recordFistHistory(historyEntry(figures));
    if (exerciseSettings.fistReport != 0) runFistReport(record, figures);
}
