// How true the fist report's figures are: key timelines of a QSO text keyed by known fists (an
// even, a heavy and a wide-spaced one, every mark and gap off by its own factor from N(1,
// 10 %)) are fed to the hand-key receiver every millisecond, as the keyer screen feeds it, and
// the report's figures are computed from what it read. Each is set against the fist's own
// value: the dot from the speed, the dash and the gaps in the fist's own dots. Test machine's
// clock; fixed seed.
#include <cmath>
#include <cstdio>
#include <string>

#include "bench.h"
#include "keyer/fist_figures.h"
#include "keyer/keyer_windows.h"
#include "keyer/receiver.h"
#include "morse/morse_table.h"
#include "support/keyed_fists.h"

namespace {

constexpr double jitter = 0.10;
constexpr double ratioGoalPercent = 3.0;
constexpr double dotGoalPercent = 5.0;
// The receiver's windows before it has adapted: the program's standard ones.
constexpr KeyerWindows standardWindows{0, 11, 12, 32, 18, 33};

FistRecord receivedRecord(const Timeline& line) {
    Receiver receiver = startReceiver(standardWindows, true);
    FistRecord record;
    std::size_t next = 0;
    for (std::int64_t ms = 0; ms <= line.endMs; ++ms) {
        while (next < line.downs.size() && line.downs[next].second <= ms) ++next;
        const bool down = next < line.downs.size() && line.downs[next].first <= ms;
        recordReception(record, receiveKey(receiver, down, ms));
    }
    return record;
}

double errorPercent(double measured, double truth) {
    return truth > 0 ? 100.0 * (measured - truth) / truth : 0;
}

struct Worst {
    double dot = 0, ratio = 0;
};

void note(double& worst, double error) {
    worst = std::max(worst, std::fabs(error));
}

void fistRow(const std::string& text, const Fist& fist, double wpm, Worst& worst) {
    const FistFigures f = fistFigures(receivedRecord(keyTimeline(text, fist, {wpm, wpm}, jitter)));
    const double dotMs = 1200.0 / wpm * fist.dot;
    const double dash = (fist.dashFrom + fist.dashTo) / 2 / fist.dot;
    const double e[] = {errorPercent(f.dotMs, dotMs), errorPercent(f.dashRatio, dash),
                        errorPercent(f.elementGap, 1.0 / fist.dot),
                        errorPercent(f.letterGap, fist.letterGap / fist.dot),
                        errorPercent(f.wordGap, fist.wordGap / fist.dot)};
    note(worst.dot, e[0]);
    for (int i = 1; i < 5; ++i) note(worst.ratio, e[i]);
    std::printf(
        "  %-12s %3.0f WPM %8.1f %+6.1f %% %6.2f %+6.1f %% %6.2f %+6.1f %% %6.2f %+6.1f %% "
        "%6.2f %+6.1f %%\n",
        fist.name, wpm, f.dotMs, e[0], f.dashRatio, e[1], f.elementGap, e[2], f.letterGap, e[3],
        f.wordGap, e[4]);
}

}  // namespace

void benchFistReport(const BenchOptions& options) {
    buildMorseTable();
    const std::string text = qsoText(options.shortRun ? 300 : 2000);
    printSection(
        "Fist report: its figures against the fist's own (receiver on the test machine's "
        "clock, " +
        std::to_string(text.size()) + " characters, 10 % jitter)");
    printNote("each figure, then its error against the truth; dash and gaps in dots");
    std::printf("  %-12s %7s %8s %8s %6s %8s %6s %8s %6s %8s %6s %8s\n", "fist", "speed", "dot ms",
                "error", "dash", "error", "elem.", "error", "letter", "error", "word", "error");
    Worst worst;
    const double speeds[] = {8, 12, 18, 25, 35};
    for (const Fist& fist : {evenFist, heavyFist, wideFist})
        for (double wpm : speeds) fistRow(text, fist, wpm, worst);
    printFigure("worst dot error", fixed(worst.dot, 1) + " %",
                "goal " + fixed(dotGoalPercent, 0) + " %");
    printFigure("worst ratio error (dash, gaps)", fixed(worst.ratio, 1) + " %",
                "goal " + fixed(ratioGoalPercent, 0) + " %");
}
