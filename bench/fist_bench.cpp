// How well the hand-key receiver reads a human fist: key timelines of a QSO text, keyed by an
// even fist (textbook lengths), a heavy one (long dashes, short letter spaces) and a
// wide-spaced one, at one speed or changing speed, each mark and gap off by its own random
// factor, are fed to the program's receiver sample by sample, as the keyer screen feeds it,
// from the default windows with the automatic speed setting off and on (support/keyed_fists).
// Then the fists of the receiver's goals: a bouncing contact, any speed from the first
// characters, steps and sweeps of speed, unusual weights. Beside them, on the same
// timelines, Debian's libcw receiver in its adaptive mode serves as an independent instrument. The
// figure is the character error rate after the lock-in (the first two words): the edit distance
// between the sent and the decoded text over the sent length.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench.h"
#include "morse/morse_table.h"
#include "support/keyed_fists.h"

#ifdef ZAM_BENCH_LIBCW
#include <libcw2.h>
#include <sys/time.h>
#endif

namespace {

#ifdef ZAM_BENCH_LIBCW
timeval at(std::int64_t ms) {
    return timeval{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>(ms % 1000 * 1000)};
}

// libcw's receiver, polled every 5 ms between marks as a receiving program would; its
// dots and dashes read by the program's Morse table. It starts at the fist's own first speed
// (from its default of 12 WPM it never finds 35 WPM): a head start the program does not get.
std::string decodeByLibcw(const Timeline& line, double startWpm) {
    constexpr std::int64_t pollMs = 5;
    cw_rec_t* rec = cw_rec_new();
    cw_rec_set_speed(rec, static_cast<int>(std::lround(startWpm)));
    cw_rec_enable_adaptive_mode(rec);
    std::string decoded;
    for (std::size_t i = 0; i < line.downs.size(); ++i) {
        const auto [press, release] = line.downs[i];
        timeval tv = at(press);
        cw_rec_mark_begin(rec, &tv);
        tv = at(release);
        cw_rec_mark_end(rec, &tv);
        const std::int64_t nextPress =
            i + 1 < line.downs.size() ? line.downs[i + 1].first : line.endMs;
        bool shown = false;
        for (std::int64_t t = release + pollMs; t < nextPress; t += pollMs) {
            char representation[1024] = {};
            bool endOfWord = false, isError = false;
            tv = at(t);
            if (cw_rec_poll_representation(rec, &tv, representation, &endOfWord, &isError) !=
                CW_SUCCESS)
                continue;
            if (!shown) decoded += static_cast<char>(decodePattern(representation));
            shown = true;
            if (endOfWord) {
                decoded += ' ';
                cw_rec_reset_state(rec);
                break;
            }
        }
        if (shown) cw_rec_reset_state(rec);
    }
    cw_rec_delete(&rec);
    return decoded;
}
#endif

struct Decoders {
    double off = 0, on = 0, libcw = -1;
};

// freeCharacters: the characters not counted; by default the first two words (the lock-in).
Decoders measure(const std::string& text, const Fist& fist, Speed speed, double error,
                 std::size_t freeCharacters = 0) {
    const Timeline line = keyTimeline(text, fist, speed, error);
    const std::size_t free = freeCharacters > 0 ? freeCharacters : lockInCharacters(line.sent);
    Decoders r;
    r.off = characterErrorRate(line.sent, receiverReading(line, false), free);
    r.on = characterErrorRate(line.sent, receiverReading(line, true), free);
#ifdef ZAM_BENCH_LIBCW
    r.libcw = characterErrorRate(line.sent, decodeByLibcw(line, speed.fromWpm), free);
#endif
    return r;
}

std::string percent(double rate) {
    return rate < 0 ? "-" : fixed(rate * 100, 1);
}

void printTable(const char* title, const std::vector<double>& speeds,
                const std::vector<double>& errors, const std::vector<std::vector<Decoders>>& cells,
                double Decoders::*which) {
    std::printf("\n  %s, CER %% after the lock-in\n  %-10s", title, "error");
    for (double wpm : speeds) std::printf(" %7.0f WPM", wpm);
    std::printf("\n");
    for (std::size_t e = 0; e < errors.size(); ++e) {
        std::printf("  %8.0f %%", errors[e] * 100);
        for (std::size_t s = 0; s < speeds.size(); ++s)
            std::printf(" %11s", percent(cells[e][s].*which).c_str());
        std::printf("\n");
    }
    std::fflush(stdout);
}

void fistTables(const std::string& text, const Fist& fist, const std::vector<double>& speeds,
                const std::vector<double>& errors) {
    std::vector<std::vector<Decoders>> cells;
    for (double error : errors) {
        cells.emplace_back();
        for (double wpm : speeds) cells.back().push_back(measure(text, fist, {wpm, wpm}, error));
    }
    const std::string name = std::string(fist.name) + " fist";
    printTable((name + ", automatic speed off").c_str(), speeds, errors, cells, &Decoders::off);
    printTable((name + ", automatic speed on").c_str(), speeds, errors, cells, &Decoders::on);
#ifdef ZAM_BENCH_LIBCW
    printTable((name + ", libcw adaptive receiver").c_str(), speeds, errors, cells,
               &Decoders::libcw);
#endif
}

// The receiver's goals (also checked by its test), automatic speed on, 10 % error.
void printGoals(const BenchOptions& options) {
    const std::string text = qsoText(options.shortRun ? 300 : goalTextCharacters);
    std::printf("\n  fists the receiver must read, from the default windows (CER %%)\n");
    for (const FistGoal& g : receiverGoals()) {
        if (options.shortRun && g.speed.step) continue;  // its step sits in the full text
        const Decoders r = measure(text, g.fist, g.speed, g.error, g.freeCharacters);
        printFigure(g.what, "on " + percent(r.on) + ", off " + percent(r.off),
                    "libcw " + percent(r.libcw) + ", goal " + percent(g.goal));
    }
}

}  // namespace

void benchFist(const BenchOptions& options) {
    buildMorseTable();  // the timelines are keyed before any program starts
    const std::string text = qsoText(options.shortRun ? 200 : 2000);
    printSection("Hand-key decoder: a human fist (test machine's clock, " +
                 std::to_string(text.size()) + " characters of QSO text)");
#ifndef ZAM_BENCH_LIBCW
    printNote("libcw-dev is not installed: no comparison receiver");
#endif
    printNote("every mark and gap times its own factor from N(1, error); fixed seed");
    const std::vector<double> speeds =
        options.shortRun ? std::vector<double>{12, 35} : std::vector<double>{8, 12, 18, 25, 35};
    const std::vector<double> errors = options.shortRun
                                           ? std::vector<double>{0.10}
                                           : std::vector<double>{0, 0.05, 0.10, 0.15, 0.20, 0.25};
    fistTables(text, evenFist, speeds, errors);
    const std::vector<double> someErrors =
        options.shortRun ? errors : std::vector<double>{0, 0.10, 0.15};
    fistTables(text, heavyFist, speeds, someErrors);
    fistTables(text, wideFist, speeds, someErrors);
    std::printf("\n");
    struct Change {
        const char* what;
        Speed speed;
    };
    const Change changes[] = {{"12 -> 18 -> 12 WPM, gradually", {12, 18}},
                              {"12 -> 18 WPM at half the text", {12, 18, true}},
                              {"18 -> 12 WPM at half the text", {18, 12, true}}};
    for (const Change& change : changes) {
        const Decoders r = measure(text, evenFist, change.speed, 0.10);
        printFigure(std::string(change.what) + " (10 %)",
                    "off " + percent(r.off) + ", on " + percent(r.on),
                    "libcw " + percent(r.libcw) + "  (CER %)");
    }
    printGoals(options);
}
