#include "keyer/speed_adaptation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/nearest.h"

namespace {

constexpr std::size_t leastMarks = 3;  // an estimate needs this many key-down periods
constexpr std::size_t leastGaps = 2;   // and this many key-up periods for the gap's own
constexpr double msPerHundredth = 10;
// The long cluster's mean is at least this many times the short one's, else the periods are
// all dots or all dashes.
constexpr double clusterRatio = 2.0;
// Periods this many times longer or shorter than the median are mistakes (a held key), not
// elements.
constexpr double outlierRatio = 8.0;
constexpr double textbookDashWeight = 3.0;
constexpr double dotDashAboveHarmonic = 1.05;
constexpr double fastestDotMs = 20, slowestDotMs = 600;  // 60 and 2 WPM
// The character ends after this many gaps inside a character: between the 1-unit element gap
// and the 3-unit letter space (2.5 in a heavy fist).
constexpr double letterEndGaps = 1.6;
// A gap inside a character within this ratio above the dot measures the same unit as the dot.
constexpr double sameUnitRatio = 1.16;
// The word space comes after half as long again as the student's letter space: 4.5 units for
// the textbook's 3 and 7; within these bounds in gaps inside a character.
constexpr double wordSpaceLetterSpaces = 1.5;
constexpr double textbookLetterSpace = 3.0;
constexpr double shortestWordSpace = 2.5, longestWordSpace = 15.0;
constexpr double longestDashWeights = 2.0;  // a press longer than two dashes is invalid
// The latest elements, against the estimate, tell the present pace; a pace within this ratio
// of the estimate is the fist's own spread, not a change; a pace is believed up to a factor 2.
constexpr std::size_t latestMarks = 6;
constexpr double paceSpread = 0.05;  // in the logarithm
constexpr double largestPace = 2.0;
// The estimates come from the latest `steadySpan` periods while the speed holds, from the latest
// `shortSpan` when these give a dot that differs by more than `changeRatio` and the speed has
// changed: the latest `changeRun` elements were all longer, or all shorter, than the steady
// estimate by more than `changeOff`. Once the change is believed the short span holds until
// both spans agree again; one noisy element never lets the short span in. Where all `kept`
// periods give the steady span's dot within `heldRatio`, the speed has held over them all and
// they make the steady estimate: twice the periods, less spread in the windows of an uneven
// fist; a slow drift or a sweep sets them apart and leaves the steady span alone.
constexpr std::size_t steadySpan = 48;
constexpr double heldRatio = 1.04;
constexpr std::size_t shortSpan = 12;
constexpr double changeRatio = 1.15;
constexpr std::size_t changeRun = 3;
constexpr double changeOff = 0.1;

// The last `span` of the values recorded, sorted; those keyed at another pace stretched to
// the present dot, where the dot at their time is known.
std::vector<double> latest(const std::array<int, ElementStats::kept>& values, std::size_t recorded,
                           std::size_t span,
                           const std::array<double, ElementStats::kept>* dots = nullptr,
                           double dotNow = 0) {
    std::vector<double> sorted;
    const std::size_t n = std::min({recorded, ElementStats::kept, span});
    for (std::size_t i = 1; i <= n; ++i) {
        const std::size_t at = (recorded - i) % ElementStats::kept;
        const double then = dots != nullptr ? (*dots)[at] : 0;
        sorted.push_back(then > 0 && dotNow > 0 ? values[at] * dotNow / then : values[at]);
    }
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

std::vector<double> withoutOutliers(const std::vector<double>& sorted) {
    const double median = sorted[sorted.size() / 2];
    std::vector<double> kept;
    for (double d : sorted)
        if (d * outlierRatio >= median && d <= median * outlierRatio) kept.push_back(d);
    return kept;
}

double mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return sum / double(values.size());
}

// Sorted periods split where the two parts vary least in the logarithm (the lengths err in
// proportion): the index of the first long period.
std::size_t bestSplit(const std::vector<double>& sorted) {
    const std::size_t n = sorted.size();
    // The sums of the logarithms and of their squares before each index, so that each split's
    // spread takes two differences, not a pass over the periods.
    std::vector<double> sums(n + 1, 0), squares(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const double l = std::log(sorted[i]);
        sums[i + 1] = sums[i] + l;
        squares[i + 1] = squares[i] + l * l;
    }
    auto spread = [&](std::size_t from, std::size_t to) {
        const double sum = sums[to] - sums[from];
        return squares[to] - squares[from] - sum * sum / double(to - from);
    };
    std::size_t best = 1;
    double least = INFINITY;
    for (std::size_t k = 1; k < n; ++k) {
        const double s = spread(0, k) + spread(k, n);
        if (s < least) {
            least = s;
            best = k;
        }
    }
    return best;
}

// The gap inside a character: the shortest cluster of the latest gaps (they split into gaps
// inside characters, letter spaces and word spaces), or 0 while too few gaps were keyed or
// they are all alike.
double elementGapOf(const ElementStats& stats, double dotNow, std::size_t span) {
    if (stats.gapsRecorded < leastGaps) return 0;
    std::vector<double> sorted =
        withoutOutliers(latest(stats.gaps, stats.gapsRecorded, span, &stats.gapDots, dotNow));
    const std::size_t fewest = (sorted.size() + 2) / 3;  // most gaps are inside characters
    double shortest = 0;
    while (sorted.size() >= 2) {
        const std::size_t k = bestSplit(sorted);
        if (k < fewest) break;
        const std::vector<double> shorter(sorted.begin(), sorted.begin() + long(k));
        if (mean({sorted.begin() + long(k), sorted.end()}) < mean(shorter) * clusterRatio) break;
        shortest = mean(shorter);
        sorted = shorter;
    }
    return shortest;
}

// The student's letter space: the shortest third of the gaps that ended a character, and all
// up to half as long again; 0 where none.
double letterSpaceOf(const ElementStats& stats, double letterEnd) {
    std::vector<double> ending;
    for (double d : latest(stats.pauses, stats.pausesRecorded, ElementStats::kept, &stats.pauseDots,
                           stats.dotMs))
        if (d > letterEnd) ending.push_back(d);
    if (ending.size() < leastGaps) return 0;
    const double shortThird = ending[ending.size() / 3];
    std::vector<double> letterSpaces;
    for (double d : ending)
        if (d <= shortThird * wordSpaceLetterSpaces) letterSpaces.push_back(d);
    return mean(letterSpaces);
}

// The split between dot and dash: a little above their harmonic mean, where a fist that errs
// in proportion to the length misses as often on either side (a dash errs three times as
// far as a dot), for the clock's hundredths add the same error to both, which weighs more on
// the dot.
double dotDashSplit(double dot, double dash) {
    return dotDashAboveHarmonic * 2 * dot * dash / (dot + dash);
}

struct Estimate {
    double dot, dash;
};

// One cluster is dots or dashes, whichever it is nearer to: the last estimate, or at first
// the gap inside a character (about a dot), or the windows' own split.
Estimate oneCluster(double m, const ElementStats& stats, double gap, const KeyerWindows& w) {
    double split = (w.dotMax + 1) * msPerHundredth;
    if (stats.dotMs > 0) {
        split = dotDashSplit(stats.dotMs, stats.dashMs);
    } else if (gap > 0) {
        split = dotDashSplit(gap, gap * textbookDashWeight);
    }
    const double weight = stats.dotMs > 0 ? stats.dashMs / stats.dotMs : textbookDashWeight;
    return m < split ? Estimate{m, m * weight} : Estimate{m / weight, m};
}

Estimate estimate(const ElementStats& stats, double gap, const KeyerWindows& w, std::size_t span) {
    const std::vector<double> sorted =
        withoutOutliers(latest(stats.marks, stats.marksRecorded, span));
    if (sorted.size() >= 2) {
        const std::size_t k = bestSplit(sorted);
        const double shortMean = mean({sorted.begin(), sorted.begin() + long(k)});
        const double longMean = mean({sorted.begin() + long(k), sorted.end()});
        if (longMean >= shortMean * clusterRatio) return {shortMean, longMean};
    }
    return oneCluster(mean(sorted), stats, gap, w);
}

void set(std::int16_t& field, double ms) {
    field = static_cast<std::int16_t>(std::clamp(ms, 0.0, 32767.0));
}

// A window of k hundredths on a clock of hundredths: a period of t reads as floor(t) or
// ceil(t), so the count k splits periods at k + 0.5 on average.
int windowAt(double ms) {
    return nearest(ms / msPerHundredth - 0.5);
}

// How fast the latest elements came against the estimate: each of the last few, read as a dot
// or a dash, over the estimate's length of it. Estimates lag a change of speed by half their
// window; this follows it from the last character.
double paceOf(const ElementStats& stats, Estimate e) {
    const std::size_t n = std::min({stats.marksRecorded, ElementStats::kept, latestMarks});
    const double split = dotDashSplit(e.dot, e.dash);
    double sum = 0;
    for (std::size_t i = 1; i <= n; ++i) {
        const double m = stats.marks[(stats.marksRecorded - i) % ElementStats::kept];
        sum += m / (m < split ? e.dot : e.dash);
    }
    const double l = std::log(sum / double(n));
    const double shrunk = l > 0 ? std::max(0.0, l - paceSpread) : std::min(0.0, l + paceSpread);
    return std::clamp(std::exp(shrunk), 1 / largestPace, largestPace);
}

// Whether the latest elements, each read as a dot or a dash, were all keyed slower or all
// faster than the estimate.
bool offPaceRun(const ElementStats& stats, Estimate e) {
    if (stats.marksRecorded < changeRun) return false;
    const double split = dotDashSplit(e.dot, e.dash);
    std::size_t slower = 0, faster = 0;
    for (std::size_t i = 1; i <= changeRun; ++i) {
        const double m = stats.marks[(stats.marksRecorded - i) % ElementStats::kept];
        const double ratio = m / (m < split ? e.dot : e.dash);
        if (ratio > 1 + changeOff) ++slower;
        if (ratio < 1 - changeOff) ++faster;
    }
    return slower == changeRun || faster == changeRun;
}

// The gap inside a character, at least a dot: that ends fewer characters too early when the
// gaps' clusters are blurred. While the speed holds, a gap near the dot is a second estimate
// of the dot's own unit, and the larger of the two alone would sit above that unit: their
// geometric mean ends fewer characters too late on an uneven fist.
double elementGap(double measured, double dot, bool speedChanging) {
    if (measured <= 0) return dot;
    const double gap = std::max(measured, dot);
    return !speedChanging && gap < dot * sameUnitRatio ? std::sqrt(gap * dot) : gap;
}

// What the windows are made from (ms): the dot and the dash, the gap inside a character and
// the letter space (0 where unknown).
struct Timing {
    double dot, dash, gap, letterSpace;
};

KeyerWindows windowsFor(const Timing& t, KeyerWindows w) {
    set(w.dotMax, std::max<int>(w.dotMin, windowAt(dotDashSplit(t.dot, t.dash))));
    set(w.dashMin, w.dotMax + 1);
    set(w.dashMax, std::max(w.dashMin + 1, windowAt(t.dash * longestDashWeights)));
    set(w.letterGap, std::max(1, windowAt(t.gap * letterEndGaps)));
    const double wordSpace = std::clamp(
        (t.letterSpace > 0 ? t.letterSpace : t.gap * textbookLetterSpace) * wordSpaceLetterSpaces,
        t.gap * shortestWordSpace, t.gap * longestWordSpace);
    // The character ends half a hundredth past the letter window on average, on a whole
    // hundredth, from which the word window counts whole hundredths.
    const double letterEndsAt = (w.letterGap + 0.5) * msPerHundredth;
    set(w.wordGap, std::max(1, nearest((wordSpace - letterEndsAt) / msPerHundredth - 1)));
    return w;
}

}  // namespace

void recordMark(ElementStats& stats, int ms) {
    stats.marks[stats.marksRecorded % ElementStats::kept] = std::max(1, ms);
    stats.marksRecorded += 1;
}

void recordGap(ElementStats& stats, int ms, bool afterCharacter) {
    if (ms <= 0) return;  // across midnight
    stats.gaps[stats.gapsRecorded % ElementStats::kept] = ms;
    stats.gapDots[stats.gapsRecorded % ElementStats::kept] = stats.dotMs;
    stats.gapsRecorded += 1;
    if (!afterCharacter) return;
    stats.pauses[stats.pausesRecorded % ElementStats::kept] = ms;
    stats.pauseDots[stats.pausesRecorded % ElementStats::kept] = stats.dotMs;
    stats.pausesRecorded += 1;
}

bool adaptKeyerTiming(ElementStats& stats, KeyerWindows& windows) {
    if (stats.marksRecorded < leastMarks) return false;
    auto over = [&](std::size_t span) {
        Estimate e = estimate(stats, elementGapOf(stats, stats.dotMs, span), windows, span);
        e.dot = std::clamp(e.dot, fastestDotMs, slowestDotMs);
        e.dash = std::max(e.dash, e.dot * clusterRatio);
        return e;
    };
    // The long span is steadier; the short one follows a change of speed.
    const Estimate recent = over(steadySpan), whole = over(ElementStats::kept);
    const bool held = std::fabs(std::log(whole.dot / recent.dot)) < std::log(heldRatio);
    const Estimate steady = held ? whole : recent, quick = over(shortSpan);
    const bool apart = std::fabs(std::log(quick.dot / steady.dot)) > std::log(changeRatio);
    stats.speedChanging = apart && (stats.speedChanging || offPaceRun(stats, steady));
    const bool changing = stats.speedChanging;
    const std::size_t span = changing ? shortSpan : held ? ElementStats::kept : steadySpan;
    const Estimate e = changing ? quick : steady;
    const double measuredGap = elementGapOf(stats, e.dot, span);
    stats.dotMs = e.dot;
    stats.dashMs = e.dash;
    const double pace = changing ? paceOf(stats, e) : 1.0;
    const double gap = elementGap(measuredGap, e.dot, changing) * pace;
    const double letterSpace = letterSpaceOf(stats, gap * letterEndGaps / pace) * pace;
    const KeyerWindows adapted =
        windowsFor({e.dot * pace, e.dash * pace, gap, letterSpace}, windows);
    if (adapted == windows) return false;
    windows = adapted;
    return true;
}
