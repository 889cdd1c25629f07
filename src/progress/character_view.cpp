/*
 * Turns the counts of a character record into text: a two-column section for the terminal and a
 * tab-separated table. Both start from the same list of characters sent at least once, in code
 * order. The section then sorts that list by accuracy and may cut it, while the table keeps it
 * whole and in order. The record itself is only read.
 */
#include "progress/character_view.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/models/cp437.h"

namespace {

constexpr std::size_t entriesPerRow = 2;
constexpr std::size_t entryWidth = 38;
constexpr std::size_t confusionsShown = 2;
constexpr double weakAccuracy = 90.0;

constexpr const char* headingColour = "\x1b[1m";
constexpr const char* weakColour = "\x1b[1;33m";
constexpr const char* warningColour = "\x1b[31m";
constexpr const char* noColour = "\x1b[0m";

// Without colour the text comes back unchanged, so no escape sequence reaches a plain output.
std::string paint(const std::string& text, const char* code, bool colour) {
    return colour ? code + text + noColour : text;
}

std::string glyph(unsigned char c) {
    return cp437ToUtf8Glyphs(std::string(1, static_cast<char>(c)));
}

std::string percent(double value) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::vector<unsigned char> gradedCharacters(const CharacterRecord& record) {
    std::vector<unsigned char> graded;
    for (std::size_t c = 0; c < record.characters.size(); ++c)
        if (record.characters[c].sent > 0) graded.push_back(static_cast<unsigned char>(c));
    return graded;
}

// The map yields its answers in code order and the stable sort keeps that order among equal
// counts, so ties go to the lowest code. With A 2, G 2 and Y 3 the text is "Y 3, A 2"; without
// wrong answers it is empty.
std::string topConfusions(const CharacterFigures& f) {
    std::vector<std::pair<unsigned char, long long>> ranked(f.takenFor.begin(), f.takenFor.end());
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string text;
    for (std::size_t i = 0; i < ranked.size() && i < confusionsShown; ++i)
        text +=
            (i == 0 ? "" : ", ") + glyph(ranked[i].first) + " " + std::to_string(ranked[i].second);
    return text;
}

// "Q    12  58.3 %  Y 3, G 2", padded to the entry's width (counted in characters shown).
std::string entry(unsigned char c, const CharacterFigures& f, bool colour) {
    char figures[40];
    std::snprintf(figures, sizeof figures, "%6lld %6s %%  ", f.sent,
                  percent(accuracyPercent(f)).c_str());
    std::string plain = std::string(figures) + topConfusions(f);
    const std::size_t shownWidth = 1 + plain.size();  // the glyph is one column
    if (shownWidth < entryWidth) plain += std::string(entryWidth - shownWidth, ' ');
    // An accuracy of exactly 90.0 stays plain, 89.9 is marked.
    const bool weak = accuracyPercent(f) < weakAccuracy;
    // The colour is added after the padding, so its escape bytes take nothing from the entry's
    // width.
    return paint(glyph(c), weak ? weakColour : "", colour && weak) + plain;
}

}  // namespace

std::string characterSection(const CharacterRecord& record, bool colour, int rows) {
    std::vector<unsigned char> graded = gradedCharacters(record);
    // With damaged lines but nothing graded, the section still appears: the heading and the count
    // of skipped lines.
    if (graded.empty() && record.damaged == 0) return {};
    std::stable_sort(graded.begin(), graded.end(), [&](unsigned char a, unsigned char b) {
        return accuracyPercent(record.characters[a]) < accuracyPercent(record.characters[b]);
    });
    // The sign is tested before the cast, since a negative rows would become a huge unsigned
    // number. Cutting after the sort keeps the weakest: rows of 3 leaves the first 6 characters.
    if (rows >= 0 && graded.size() > static_cast<std::size_t>(rows) * entriesPerRow)
        graded.resize(static_cast<std::size_t>(rows) * entriesPerRow);
    std::string text = paint("Characters, the weakest first: times sent, right, taken for",
                             headingColour, colour) +
                       "\n";
    std::string row;
    for (std::size_t i = 0; i < graded.size(); ++i) {
        row += "  " + entry(graded[i], record.characters[graded[i]], colour);
        // A row ends after its second entry or at the last character, so an odd count leaves a
        // final row of one. The padding is needed only between entries and is trimmed at the
        // line's end.
        if ((i + 1) % entriesPerRow == 0 || i + 1 == graded.size()) {
            while (!row.empty() && row.back() == ' ') row.pop_back();
            text += row + "\n";
            row.clear();
        }
    }
    if (record.damaged > 0)
        text += "  " +
                paint(std::to_string(record.damaged) +
                          (record.damaged == 1 ? " damaged line" : " damaged lines") + " skipped",
                      warningColour, colour) +
                "\n";
    return text;
}

std::string characterTsv(const CharacterRecord& record) {
    std::string text = "character\tsent\tright\taccuracy\tconfused_with\treaction_ms\n";
    for (unsigned char c : gradedCharacters(record)) {
        const CharacterFigures& f = record.characters[c];
        // Neither noAnswer nor a median of -1 may reach the table as a value; both become "-"
        // below, which keeps the column count the same in each line.
        const unsigned char confused = mostConfusedWith(f);
        const int median = medianReactionMs(f);
        text += glyph(c) + "\t" + std::to_string(f.sent) + "\t" + std::to_string(f.right) + "\t" +
                percent(accuracyPercent(f)) + "\t" +
                (confused == noAnswer ? "-" : glyph(confused)) + "\t" +
                (median < 0 ? "-" : std::to_string(median)) + "\n";
    }
    return text;
}
