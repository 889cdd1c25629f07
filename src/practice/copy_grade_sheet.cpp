/*
 * Grades a typed copy against the text that was sent and shows the result as a coloured sheet in
 * pages. gradeRun aligns the two normalized texts and grades that alignment; showGradeSheet cuts
 * the same alignment into pairs of rows, sent above typed, and redraws the page after each key
 * that doesn't end it. Print and save work on the shared textBuffer, which is filled with the page
 * on show just before printText or saveText is called.
 */
#include "practice/copy_grade_sheet.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/program_state.h"
#include "base/screen_frame.h"
#include "base/settings.h"
#include "morse/sending_speed.h"
#include "platform/keyboard.h"
#include "platform/text_console.h"
#include "sending/copy_sheets.h"
#include "sending/print_save_repeat.h"

namespace {

constexpr std::size_t sheetColumns = 80;
constexpr int titleRow = 1;
constexpr int firstPairRow = 4;
constexpr int pairsShown = 6;  // rows 4..15
constexpr int pageRow = 16, figuresRow = 17, confusionsRow = 18, legendRow = 19;
constexpr int promptColumn = 6, promptRow = 23;
constexpr char gapShown = '_';
const char* const prompt = "Press any key, \"P\" print or \"S\" save this sheet";
const char* const pagePrompt = "PgDn / PgUp: more of the sheet";

// Mismatches on the blue work window: wrong light red, missed yellow, extra light magenta.
constexpr int wrongColor = 12, missedColor = 14, extraColor = 13;

// Text and colors must have the same length, as writeRow reads both with one index; a negative
// colour stands for the row's normal colour.
struct SheetRow {
    std::string text;
    std::vector<int> colors;  // one per column
};

struct Pair {
    SheetRow sent, typed;
};

// A missed or extra word space gets no colour of its own, and neither does a right character; -1
// tells writeRow to use the normal colour.
int colorOf(const AlignedPair& p) {
    switch (markOf(p)) {
        case PairMark::wrong:
            return wrongColor;
        case PairMark::missed:
            return p.sent == ' ' ? -1 : missedColor;
        case PairMark::extra:
            return p.typed == ' ' ? -1 : extraColor;
        case PairMark::right:
            break;
    }
    return -1;
}

char shown(char c) {
    return c == alignmentGap ? gapShown : c;
}

// Pieces of at most 80 columns, cut after a word space where there is one.
std::vector<Pair> sheetPairs(const std::vector<AlignedPair>& alignment) {
    std::vector<Pair> pairs;
    std::size_t start = 0;
    while (start < alignment.size()) {
        std::size_t end = std::min(alignment.size(), start + sheetColumns);
        if (end < alignment.size()) {
            // With 200 columns left from 0, the end starts at 80 and the search runs down to 41; a
            // space at index 62 moves the end to 63. Without a space in that half the piece is cut
            // at 80. Stopping at the middle keeps each piece but the last longer than 40 columns,
            // so the loop always moves on.
            for (std::size_t i = end; i > start + sheetColumns / 2; --i) {
                if (alignment[i - 1].sent == ' ' || alignment[i - 1].typed == ' ') {
                    end = i;
                    break;
                }
            }
        }
        Pair pair;
        for (std::size_t i = start; i < end; ++i) {
            // Both rows take the same colour, so a mismatch is marked above and below in one
            // column.
            const int color = colorOf(alignment[i]);
            pair.sent.text.push_back(shown(alignment[i].sent));
            pair.typed.text.push_back(shown(alignment[i].typed));
            pair.sent.colors.push_back(color);
            pair.typed.colors.push_back(color);
        }
        pairs.push_back(pair);
        start = end;
    }
    return pairs;
}

// Written one character at a time because the colour can change at each column; the normal text
// colour is set again at the end for whatever is written next.
void writeRow(int row, const SheetRow& r, int normalColor) {
    for (std::size_t i = 0; i < r.text.size(); ++i) {
        setTextColor(r.colors[i] < 0 ? normalColor : r.colors[i]);
        writeAt(static_cast<int>(i) + 1, row, std::string(1, r.text[i]));
    }
    setTextColor(settings.textColor);
}

// Confusions are added in their given order until one would take the line past 79 columns; that
// one and those after it are left out.
std::string confusionsLine(const CopyGrade& grade) {
    if (grade.confusions.empty()) return "Confusions: none";
    std::string line = "Confusions:";
    for (std::size_t i = 0; i < grade.confusions.size(); ++i) {
        const std::string item = (i == 0 ? " " : ", ") + confusionText(grade.confusions[i]);
        if (line.size() + item.size() > sheetColumns - 1) break;
        line += item;
    }
    return line;
}

void writeLegend() {
    const struct {
        const char* text;
        int color;
    } items[] = {{"wrong", wrongColor}, {"missed", missedColor}, {"extra", extraColor}};
    int column = 1;
    writeAt(column, legendRow, "Marked:");
    // The label's seven characters and a space put the first word in column 9; each word then
    // moves on by its length plus two, so the words stand at 9, 16 and 24 and the note at 31.
    column += 8;
    for (const auto& item : items) {
        setTextColor(item.color);
        writeAt(column, legendRow, item.text);
        column += static_cast<int>(std::string_view(item.text).size()) + 2;
    }
    setTextColor(settings.textColor);
    writeAt(column, legendRow, "(_ : nothing on that side)");
}

// The page as the text buffer holds it for print and save: the pairs, a blank line, the
// figures and the confusions.
void fillTextBuffer(const std::vector<Pair>& pairs, int first, const GradedRun& run) {
    clearTextBuffer();
    int line = 1;
    for (int i = first; i < first + pairsShown && i < static_cast<int>(pairs.size()); ++i) {
        textBuffer[line++] = pairs[static_cast<std::size_t>(i)].sent.text;
        textBuffer[line++] = pairs[static_cast<std::size_t>(i)].typed.text;
    }
    textBuffer[++line] = gradeFigures(run);
    textBuffer[++line] = confusionsLine(run.grade);
}

void drawSheet(const std::vector<Pair>& pairs, int first, const GradedRun& run,
               std::string_view title) {
    clearWindow();
    writeAt(1, titleRow, title);
    drawTextRuler();
    int row = firstPairRow;
    for (int i = first; i < first + pairsShown && i < static_cast<int>(pairs.size()); ++i) {
        writeRow(row++, pairs[static_cast<std::size_t>(i)].sent, settings.textColor);
        writeRow(row++, pairs[static_cast<std::size_t>(i)].typed, settings.infoTextColor);
    }
    // The paging hint appears only when the pairs don't fit on one page.
    if (static_cast<int>(pairs.size()) > pairsShown) writeAt(1, pageRow, pagePrompt);
    writeAt(1, figuresRow, gradeFigures(run));
    writeAt(1, confusionsRow, confusionsLine(run.grade));
    writeLegend();
    writeAt(promptColumn, promptRow, prompt);
}

}  // namespace

// The alignment is kept with the grade, so the sheet shows just what was graded. A time under one
// second is raised to 1.
GradedRun gradeRun(std::string_view sent, std::string_view typed, int seconds) {
    GradedRun run;
    run.alignment = alignCopy(normalizedCopy(sent), normalizedCopy(typed));
    run.grade = gradeCopy(run.alignment);
    run.seconds = std::max(1, seconds);
    return run;
}

std::string gradeFigures(const GradedRun& run) {
    const CopyGrade& g = run.grade;
    // The speed counts the characters sent, not those typed, over the seconds of the run.
    const SendingSpeed speed = sendingSpeed(g.sent, run.seconds);
    char cer[16];
    std::snprintf(cer, sizeof cer, "%.1f", characterErrorRate(g));
    const std::string figures = "Sent " + std::to_string(g.sent) + ", right " +
                                std::to_string(g.right) + ", wrong " + std::to_string(g.wrong) +
                                ", missed " + std::to_string(g.missed) + ", extra " +
                                std::to_string(g.extra) + ", CER " + cer + " %, " +
                                std::to_string(speed.cpm) + " cpm";
    // A long copy's four-digit counts leave no room for the WPM within the row.
    const std::string wpm = " = " + std::to_string(speed.wpm) + " WPM";
    return figures.size() + wpm.size() < std::size_t(screenColumns) ? figures + wpm : figures;
}

void showGradeSheet(const GradedRun& run, std::string_view title) {
    const std::vector<Pair> pairs = sheetPairs(run.alignment);
    // The last page is kept full: with 8 pairs the highest start is 2, so PgDn from 0 is clamped
    // from 6 to 2 and shows the pairs 2 to 7. With 6 pairs or fewer the start stays at 0.
    const int lastFirst = std::max(0, static_cast<int>(pairs.size()) - pairsShown);
    int first = 0;
    for (;;) {
        drawSheet(pairs, first, run, title);
        const KeyPress key = readKeyPress();
        if (key.extended && (key.code == scanPgDn || key.code == scanPgUp)) {
            first =
                std::clamp(first + (key.code == scanPgDn ? pairsShown : -pairsShown), 0, lastFirst);
        } else if (isLetterKey(key, 'P')) {
            // The buffer is filled anew for each print or save, as the page may have changed since
            // the last one.
            fillTextBuffer(pairs, first, run);
            printText();
        } else if (isLetterKey(key, 'S')) {
            fillTextBuffer(pairs, first, run);
            saveText();
        } else if (!key.extended) {
            break;
        }
    }
    clearWindow();
}
