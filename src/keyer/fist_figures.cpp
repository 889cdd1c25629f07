/*
 * Turns the marks and gaps of a run into timing figures and advice. recordReception collects them
 * while keying goes on; afterwards fistFigures derives means, spreads and ratios, with the mean
 * dot as the unit of length, and fistAdvice tests the result against an ordered table of rules.
 * The has flags tell the rules whether a figure was measured. likelyCharacters stands apart and
 * works on a single pattern, trying small changes until it decodes.
 */
#include "keyer/fist_figures.h"

#include <cmath>
#include <cstdio>
#include <numeric>

#include "morse/morse_table.h"
#include "morse/sending_speed.h"

namespace {

constexpr int mostSentences = 3;
constexpr long long msPerSecond = 1000;
// A key-up period this many dots long is a pause (to think, or while the partner station
// sends), not spacing, and is left out of the gaps.
constexpr double pauseDots = 20.0;

std::vector<double> markLengths(const FistRecord& record, KeyElement kind) {
    std::vector<double> lengths;
    for (const KeyMark& mark : record.marks)
        if (mark.element == kind) lengths.push_back(mark.ms);
    return lengths;
}

std::vector<double> gapLengths(const FistRecord& record, KeySpace kind, double dotMs) {
    // The pause limit scales with the operator's own dot: at a mean of 60 ms, gaps over 1200 ms
    // are left out. With a dotMs of 0, no gap longer than 0 passes.
    std::vector<double> lengths;
    for (const KeyGap& gap : record.gaps)
        if (gap.space == kind && gap.ms <= pauseDots * dotMs) lengths.push_back(gap.ms);
    return lengths;
}

// The dot's mean over the first and the last third of the run's dots.
double dotDrift(const std::vector<double>& dots) {
    const std::size_t third = dots.size() / 3;
    // Fewer than nine dots leave under three in each third, and count as no drift.
    if (third < 3) return 0;
    const double first = std::accumulate(dots.begin(), dots.begin() + long(third), 0.0);
    const double last = std::accumulate(dots.end() - long(third), dots.end(), 0.0);
    // Sums do the work of means because both thirds hold equally many dots. 180 ms at the start
    // and 216 ms at the end give 20; a positive result means longer dots, hence slower keying.
    return first > 0 ? 100.0 * (last - first) / first : 0;
}

std::string formatted(const char* format, double value) {
    char text[160];
    // format must hold exactly one conversion, for a double. Longer text is cut to fit the buffer.
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// One rule of the advice: when it applies and what it says, from the figures.
struct AdviceRule {
    bool (*applies)(const FistFigures&);
    std::string (*sentence)(const FistFigures&);
};

// The order is the priority, since fistAdvice stops after a few sentences. The two dash rules
// exclude each other, and a ratio from 2.5 to 3.5 brings no remark. The drift rule needs no has
// flag because dotDrift gives 0 when there are too few dots.
const AdviceRule adviceRules[] = {
    {[](const FistFigures& f) { return f.hasDashes && f.hasDots && f.dashRatio > 3.5; },
     [](const FistFigures& f) {
         return formatted("Your dashes are too long (%.1f dots): make them three dots long.",
                          f.dashRatio);
     }},
    {[](const FistFigures& f) { return f.hasDashes && f.hasDots && f.dashRatio < 2.5; },
     [](const FistFigures& f) {
         return formatted("Your dashes are too short (%.1f dots): make them three dots long.",
                          f.dashRatio);
     }},
    {[](const FistFigures& f) { return f.hasLetterGaps && f.letterGap < 2.5; },
     [](const FistFigures& f) {
         return formatted(
             "Your letters run together (gap %.1f dots): leave three dots between letters.",
             f.letterGap);
     }},
    {[](const FistFigures& f) { return f.hasWordGaps && f.wordGap < 5.0; },
     [](const FistFigures& f) {
         return formatted(
             "Your words run together (gap %.1f dots): leave seven dots between words.", f.wordGap);
     }},
    {[](const FistFigures& f) { return f.hasDots && f.dotCv > 20.0; },
     [](const FistFigures& f) {
         return formatted("Your dots are uneven (spread %.0f %%): key every dot the same length.",
                          f.dotCv);
     }},
    {[](const FistFigures& f) { return std::fabs(f.dotDriftPercent) > 15.0; },
     [](const FistFigures& f) {
         return formatted(f.dotDriftPercent > 0
                              ? "Your speed drifts: you got %.0f %% slower during the run."
                              : "Your speed drifts: you got %.0f %% faster during the run.",
                          std::fabs(f.dotDriftPercent));
     }},
};

constexpr const char* praise = "Your timing is even and well spaced: keep it that way.";

}  // namespace

void recordReception(FistRecord& record, const Reception& reception) {
    if (reception.character) {
        record.characters += 1;
        const ReceivedCharacter& c = *reception.character;
        // A corrected character is kept as broken too, although it decoded, because its keyed
        // pattern was not clean.
        if (c.decoded == undecodedCharacter || c.corrected)
            record.broken.push_back({c.pattern.str(), c.decoded});
    }
    if (reception.gap) {
        record.gaps.push_back(*reception.gap);
        // Long pauses count here even though gapLengths later drops them, so they lower the
        // reported speed.
        record.keyingMs += reception.gap->ms;
    }
    // An ignored mark adds neither a length nor keying time.
    if (reception.mark && reception.mark->element != KeyElement::ignored) {
        record.marks.push_back(*reception.mark);
        record.keyingMs += reception.mark->ms;
    }
}

Spread spreadOf(const std::vector<double>& lengths) {
    Spread s;
    s.count = int(lengths.size());
    // Returning early avoids dividing by a count of zero.
    if (lengths.empty()) return s;
    s.mean = std::accumulate(lengths.begin(), lengths.end(), 0.0) / double(lengths.size());
    double squares = 0;
    for (double length : lengths) squares += (length - s.mean) * (length - s.mean);
    // Divides by the full count, not one less: lengths of 50 and 70 have mean 60 and deviation 10,
    // a spread of 16.7 percent.
    const double deviation = std::sqrt(squares / double(lengths.size()));
    s.cvPercent = s.mean > 0 ? 100.0 * deviation / s.mean : 0;
    return s;
}

FistFigures fistFigures(const FistRecord& record) {
    FistFigures f;
    const std::vector<double> dots = markLengths(record, KeyElement::dot);
    // The dots come first because their mean sets the pause limit for the gaps and the unit for
    // the ratios.
    const Spread dot = spreadOf(dots);
    const Spread dash = spreadOf(markLengths(record, KeyElement::dash));
    const Spread element = spreadOf(gapLengths(record, KeySpace::element, dot.mean));
    const Spread letter = spreadOf(gapLengths(record, KeySpace::letter, dot.mean));
    const Spread word = spreadOf(gapLengths(record, KeySpace::word, dot.mean));
    f.elements = dot.count + dash.count;
    f.hasDots = dot.count > 0;
    f.hasDashes = dash.count > 0;
    f.hasLetterGaps = letter.count > 0;
    f.hasWordGaps = word.count > 0;
    f.dotMs = dot.mean;
    const auto inDots = [&](const Spread& s) { return dot.mean > 0 ? s.mean / dot.mean : 0; };
    f.dashRatio = inDots(dash);
    f.elementGap = inDots(element);
    f.letterGap = inDots(letter);
    f.wordGap = inDots(word);
    f.dotCv = dot.cvPercent;
    f.dashCv = dash.cvPercent;
    f.elementGapCv = element.cvPercent;
    f.letterGapCv = letter.cvPercent;
    f.wordGapCv = word.cvPercent;
    f.dotDriftPercent = dotDrift(dots);
    // Rounds to the nearest second: 1499 ms gives 1 and 1500 gives 2. Under 500 ms it is 0, and
    // the speed is not computed.
    const long long seconds = (record.keyingMs + msPerSecond / 2) / msPerSecond;
    if (seconds > 0 && record.characters > 0) {
        const SendingSpeed speed = sendingSpeed(record.characters, seconds);
        f.cpm = speed.cpm;
        f.wpm = speed.wpm;
    }
    return f;
}

std::vector<std::string> fistAdvice(const FistFigures& figures) {
    std::vector<std::string> sentences;
    for (const AdviceRule& rule : adviceRules) {
        if (int(sentences.size()) == mostSentences) break;
        if (rule.applies(figures)) sentences.push_back(rule.sentence(figures));
    }
    // No rule applied, which is also the case when nothing was measured.
    if (sentences.empty()) sentences.emplace_back(praise);
    return sentences;
}

std::string likelyCharacters(const std::string& pattern) {
    std::vector<std::string> candidates;
    for (std::size_t i = 0; i < pattern.size(); ++i)
        candidates.push_back(pattern.substr(0, i) + pattern.substr(i + 1));
    for (std::size_t i = 0; i <= pattern.size(); ++i)
        for (const char element : {'.', '-'})
            candidates.push_back(pattern.substr(0, i) + element + pattern.substr(i));
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] == '*')
            for (const char element : {'.', '-'})
                candidates.push_back(pattern.substr(0, i) + element + pattern.substr(i + 1));
    std::string characters;
    for (const std::string& candidate : candidates) {
        // Leaving out the only element gives an empty candidate. A pattern with two '*' yields
        // nothing, as one step cannot remove both.
        if (candidate.empty() || candidate.find('*') != std::string::npos) continue;
        const int code = decodePattern(candidate);
        if (code == undecodedCharacter) continue;
        // Different steps can meet in one candidate: dropping either dot of ".." leaves ".", but E
        // is listed once.
        if (characters.find(char(code)) == std::string::npos) characters += char(code);
    }
    return characters;
}
