#include "keyer/speed_adaptation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/nearest.h"

namespace {

constexpr int adaptEvery = 9;  // elements from one adaptation to the next
constexpr double textbookDashWeight = 3.0;
constexpr double lightestDash = 2.0, heaviestDash = 5.0;  // dash weights believed
// The long cluster's mean is at least this many times the short one's, else the periods
// are all dots or all dashes.
constexpr double clusterRatio = 2.0;
// Periods this far from the last unit are mistakes (a held key, a bounce), not elements.
constexpr double shortestElementUnits = 0.25, longestElementUnits = 8.0;
constexpr std::size_t leastPeriods = 3;  // an estimate needs this many measurable periods
constexpr double fastestUnit = 2, slowestUnit = 60;  // hundredths: 60 and 2 WPM
constexpr double newEstimateWeight = 0.35;           // smoothing from one adaptation to the next
// The split between dot and dash: a little above their harmonic mean, where a fist that errs
// in proportion to the length misses as often on either side, for the clock's hundredths
// add the same error to both, which weighs more on the dot.
constexpr double dotDashAboveHarmonic = 1.05;
// The pause from the release that ends a character, in dot units: between the 1-unit element
// gap and the 3-unit letter space (2.5 in a heavy fist).
constexpr double letterEndUnits = 1.6;
// The word space comes after half as long again as the student's letter space: 4.5 units
// for the textbook's 3 and 7; within these bounds in dot units.
constexpr double wordSpaceLetterSpaces = 1.5;
constexpr double textbookLetterSpace = 3.0;
constexpr double shortestWordSpaceUnits = 2.5, longestWordSpaceUnits = 15.0;
constexpr std::size_t leastPauses = 4;      // a letter-space estimate needs this many pauses
constexpr double longestDashWeights = 2.0;  // a press longer than two dashes is invalid

// A window that counts whole hundredths on a clock of hundredths: a period of t reads as
// floor(t) or ceil(t), so the count k splits periods at k + 0.5 on average.
int windowAt(double hundredths) {
    return nearest(hundredths - 0.5);
}

// A cluster's centre is its mean: a median of whole hundredths would fall on a whole
// hundredth, a fault of a third of a dot at 35 WPM.
double mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return sum / double(values.size());
}

// Where the dot window ends, in dot units.
double dotDashUnits(double dashWeight) {
    return dotDashAboveHarmonic * 2 * dashWeight / (1 + dashWeight);
}

// The dot unit the current windows were made for, before anything is estimated in a run.
double unitOfWindows(const KeyerWindows& windows) {
    return std::max(1.0, (windows.dotMax + 0.5) / dotDashUnits(textbookDashWeight));
}

// The periods to estimate from: those near the last unit, or every measurable one when the
// student has changed speed beyond that.
std::vector<double> plausiblePeriods(const ElementStats& stats, double unit) {
    std::vector<double> measurable, near;
    for (std::size_t i = 0; i < std::min(stats.recorded, ElementStats::kept); ++i) {
        const double d = stats.recent[i];
        if (d < 1) continue;  // shorter than the clock can tell
        measurable.push_back(d);
        if (d >= unit * shortestElementUnits && d <= unit * longestElementUnits) near.push_back(d);
    }
    std::vector<double>& chosen = near.size() >= leastPeriods ? near : measurable;
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

// Sorted periods split where the two parts vary least in the logarithm (the lengths err in
// proportion): the index of the first long period.
std::size_t bestSplit(const std::vector<double>& sorted) {
    std::vector<double> logs;
    for (double d : sorted) logs.push_back(std::log(d));
    auto spread = [&](std::size_t from, std::size_t to) {
        double sum = 0, squares = 0;
        for (std::size_t i = from; i < to; ++i) {
            sum += logs[i];
            squares += logs[i] * logs[i];
        }
        return squares - sum * sum / double(to - from);
    };
    std::size_t best = 1;
    double least = INFINITY;
    for (std::size_t k = 1; k < logs.size(); ++k) {
        const double s = spread(0, k) + spread(k, logs.size());
        if (s < least) {
            least = s;
            best = k;
        }
    }
    return best;
}

struct UnitEstimate {
    double dotUnit;
    double dashWeight;
};

UnitEstimate estimate(const std::vector<double>& sorted, UnitEstimate before) {
    const std::size_t k = bestSplit(sorted);
    const std::vector<double> shorter(sorted.begin(), sorted.begin() + k);
    const std::vector<double> longer(sorted.begin() + k, sorted.end());
    const double shortMean = mean(shorter), longMean = mean(longer);
    if (longMean >= shortMean * clusterRatio) {
        return {shortMean, std::clamp(longMean / shortMean, lightestDash, heaviestDash)};
    }
    // One cluster: dots or dashes, whichever the last estimate makes it nearer to.
    const double m = mean(sorted);
    const bool dots = m <= before.dotUnit * std::sqrt(before.dashWeight);
    return {dots ? m : m / before.dashWeight, before.dashWeight};
}

// The pauses that ended a character are letter spaces and word spaces. The shortest third
// are letter spaces however many words are short, and so are all pauses up to half as long
// again: their mean is the student's letter space.
double letterSpaceOf(const ElementStats& stats) {
    const std::size_t n = std::min(stats.pausesRecorded, ElementStats::keptPauses);
    if (n < leastPauses) return 0;
    std::vector<double> sorted(stats.pauses.begin(), stats.pauses.begin() + n);
    std::sort(sorted.begin(), sorted.end());
    const double shortThird = sorted[n / 3];
    std::vector<double> letterSpaces;
    for (double d : sorted)
        if (d <= shortThird * wordSpaceLetterSpaces) letterSpaces.push_back(d);
    return mean(letterSpaces);
}

double blend(double before, double now) {
    return std::exp((1 - newEstimateWeight) * std::log(before) + newEstimateWeight * std::log(now));
}

void set(std::int16_t& field, int value) {
    field = static_cast<std::int16_t>(value);
}

void setWindows(KeyerWindows& w, double unit, double dashWeight, double letterSpace) {
    const int dotMax = windowAt(unit * dotDashUnits(dashWeight));
    set(w.dotMax, std::max<int>(w.dotMin, dotMax));
    set(w.dashMin, w.dotMax + 1);
    set(w.dashMax, std::max(w.dashMin + 1, windowAt(unit * dashWeight * longestDashWeights)));
    // The character ends a hundredth past the letter window and the word window counts from
    // there: the word space comes a hundredth past both together.
    set(w.letterGap, std::max(1, windowAt(unit * letterEndUnits)));
    const double wordSpace =
        std::clamp(letterSpace * wordSpaceLetterSpaces, unit * shortestWordSpaceUnits,
                   unit * longestWordSpaceUnits);
    set(w.wordGap, std::max(1, windowAt(wordSpace - w.letterGap - 1)));
}

}  // namespace

void recordElement(ElementStats& stats, int durationHundredths) {
    stats.recent[stats.recorded % ElementStats::kept] = durationHundredths;
    stats.recorded += 1;
    stats.sinceAdaptation += 1;
}

void recordPause(ElementStats& stats, int pauseHundredths) {
    if (pauseHundredths <= 0) return;  // across midnight
    stats.pauses[stats.pausesRecorded % ElementStats::keptPauses] = pauseHundredths;
    stats.pausesRecorded += 1;
}

bool adaptKeyerTiming(ElementStats& stats, KeyerWindows& windows) {
    if (stats.sinceAdaptation < adaptEvery) return false;
    stats.sinceAdaptation = 0;
    const bool first = stats.dotUnit <= 0;
    const UnitEstimate before = first ? UnitEstimate{unitOfWindows(windows), textbookDashWeight}
                                      : UnitEstimate{stats.dotUnit, stats.dashWeight};
    const std::vector<double> periods = plausiblePeriods(stats, before.dotUnit);
    if (periods.size() < leastPeriods) return false;
    const UnitEstimate now = estimate(periods, before);
    const double unit = std::clamp(now.dotUnit, fastestUnit, slowestUnit);
    stats.dotUnit = first ? unit : blend(before.dotUnit, unit);
    stats.dashWeight = first ? now.dashWeight : blend(before.dashWeight, now.dashWeight);
    const double letterSpace = letterSpaceOf(stats);
    if (letterSpace > 0) {
        stats.letterSpace =
            stats.letterSpace > 0 ? blend(stats.letterSpace, letterSpace) : letterSpace;
    }
    setWindows(windows, stats.dotUnit, stats.dashWeight,
               stats.letterSpace > 0 ? stats.letterSpace : stats.dotUnit * textbookLetterSpace);
    return true;
}
