// How well the hand-key decoder reads a human fist: key timelines of a QSO text, keyed by an
// even fist (textbook lengths), a heavy one (long dashes, short letter spaces) and a
// wide-spaced one, at one speed or changing speed, each mark and gap off by its own random
// factor, are fed to the program's receiver sample by sample, as the keyer screen feeds it,
// from the default windows with the automatic speed setting off and on. Beside them, on the same
// timelines, Debian's libcw receiver in its adaptive mode serves as an independent instrument. The
// figure is the character error rate after the lock-in (the first two words): the edit distance
// between the sent and the decoded text over the sent length.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "base/settings.h"
#include "bench.h"
#include "keyer/receiver.h"
#include "morse/morse_table.h"

#ifdef ZAM_BENCH_LIBCW
#include <libcw2.h>
#include <sys/time.h>
#endif

namespace {

constexpr std::int64_t startMs = 1000;
constexpr int lockInWords = 2;
constexpr unsigned seed = 20261223;

// QSO phrases with digits, "/", "?", "=" and the procedure signs AR "<" and SK "+" (not KA,
// whose stop-watch signal holds the decoder for 120 ms).
constexpr const char* phrases[] = {
    "CQ CQ CQ DE DL1ABC DL1ABC PSE K",
    "DL1ABC DE G4XYZ/P G4XYZ/P KN",
    "GM OM TNX FER CALL = UR RST 579 5NN = NAME IS JOHN = QTH NR LONDON = HW? AR",
    "R R G4XYZ DE DL1ABC = FB JOHN ES TNX FER RPRT = UR RST 599 = OP HANS = QTH BERLIN <",
    "RIG HR IS TS590 ES PWR 100W = ANT IS DIPOLE 20M UP 12M = WX SUNNY ES 23C ? BK",
    "QRZ? DE EA8/ON4ZZ K",
    "ON4ZZ DE 9A3QQ = QSL VIA BURO = 73 ES GUD DX + E E",
    "VVV VVV = TEST 1234567890 = QSY 7.030 = QRS PSE ? 88 <",
    "PA0XYZ/MM DE OK1RR = MNI TNX QSO = 73 73 GL + TU",
};

std::string qsoText(std::size_t characters) {
    std::string text;
    for (std::size_t i = 0; text.size() < characters; ++i) {
        if (!text.empty()) text += ' ';
        text += phrases[i % std::size(phrases)];
    }
    return text;
}

// A fist: element lengths in dot units; every mark and gap is then scaled by its own factor
// drawn from N(1, error).
struct Fist {
    const char* name;
    double dashFrom, dashTo;  // each dash drawn uniformly from this range
    double letterGap;         // from the last release of a character to the next press
    double wordGap;
};
constexpr Fist evenFist{"even", 3.0, 3.0, 3.0, 7.0};
constexpr Fist heavyFist{"heavy", 3.5, 4.0, 2.5, 7.0};
// Letters at speed, spaces twice as long: a student who still looks for the next letter.
constexpr Fist wideFist{"wide-spaced", 3.0, 3.0, 6.0, 14.0};
constexpr double elementGapUnits = 1.0;

struct Timeline {
    std::string sent;
    std::vector<std::pair<std::int64_t, std::int64_t>> downs;  // [press, release), ms
    std::int64_t endMs = 0;
};

// The speed at a character: constant, or from the first speed up to the second at half the
// text and back (a student who speeds up and slows down again), or a step from the first to
// the second at half the text.
struct Speed {
    double fromWpm, toWpm;
    bool step = false;
    double at(std::size_t i, std::size_t n) const {
        const double x = double(i) / double(std::max<std::size_t>(n, 1));
        if (step) return x < 0.5 ? fromWpm : toWpm;
        return fromWpm + (toWpm - fromWpm) * (1 - std::fabs(2 * x - 1));
    }
};

Timeline keyTimeline(const std::string& text, const Fist& fist, Speed speed, double error) {
    std::mt19937 random(seed);
    std::normal_distribution<double> factor(1.0, error);
    std::uniform_real_distribution<double> dash(fist.dashFrom, fist.dashTo);
    auto scaled = [&](double units, double unitMs) {
        return units * unitMs * std::max(0.1, factor(random));
    };
    Timeline line;
    double t = startMs;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const double unitMs = 1200.0 / speed.at(i, text.size());
        if (c == ' ') {
            line.sent += ' ';
            continue;
        }
        const std::string_view code = lookupCode(static_cast<unsigned char>(c));
        line.sent += static_cast<char>(decodePattern(code));  // as the table reads it back
        for (std::size_t e = 0; e < code.size(); ++e) {
            const double length = scaled(code[e] == '-' ? dash(random) : 1.0, unitMs);
            const auto press = static_cast<std::int64_t>(std::lround(t));
            const auto release = static_cast<std::int64_t>(std::lround(t + length));
            line.downs.push_back({press, std::max(release, press + 1)});
            t += length;
            if (e + 1 < code.size()) t += scaled(elementGapUnits, unitMs);
        }
        const bool wordEnds = i + 1 < text.size() && text[i + 1] == ' ';
        t += scaled(wordEnds ? fist.wordGap : fist.letterGap, unitMs);
    }
    line.endMs = static_cast<std::int64_t>(t) + 3000;
    return line;
}

std::string tidy(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string withoutLockIn(const std::string& sent) {
    std::size_t at = 0;
    for (int w = 0; w < lockInWords && at != std::string::npos; ++w) at = sent.find(' ', at + 1);
    return at == std::string::npos ? std::string() : sent.substr(at + 1);
}

// Edit distance from the sent text after the lock-in to the decoded text, where whatever the
// decoder made of the lock-in (a decoded prefix of any length) costs nothing.
double characterErrorRate(const std::string& sentAll, const std::string& decodedAll) {
    const std::string sent = withoutLockIn(tidy(sentAll));
    const std::string decoded = tidy(decodedAll);
    if (sent.empty()) return 0;
    std::vector<int> row(decoded.size() + 1, 0), next(decoded.size() + 1);
    for (std::size_t i = 1; i <= sent.size(); ++i) {
        next[0] = int(i);
        for (std::size_t j = 1; j <= decoded.size(); ++j) {
            const int substitute = row[j - 1] + (sent[i - 1] == decoded[j - 1] ? 0 : 1);
            next[j] = std::min({substitute, row[j] + 1, next[j - 1] + 1});
        }
        std::swap(row, next);
    }
    return double(row[decoded.size()]) / double(sent.size());
}

// The receiver as the keyer screen runs it, the key sampled every millisecond.
std::string decodeByProgram(const Timeline& line, bool autoSpeed) {
    Receiver receiver = startReceiver(keyerWindowsOf(Settings{}), autoSpeed);
    std::string decoded;
    std::size_t next = 0;  // the first down period not yet over
    for (std::int64_t t = 0; t <= line.endMs; ++t) {
        while (next < line.downs.size() && line.downs[next].second <= t) ++next;
        const bool down = next < line.downs.size() && line.downs[next].first <= t;
        const Reception r = receiveKey(receiver, down, t);
        if (r.wordSpace) decoded += ' ';
        if (r.character) decoded += r.character->decoded;
    }
    return decoded;
}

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
            char representation[64] = {};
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

Decoders measure(const std::string& text, const Fist& fist, Speed speed, double error) {
    const Timeline line = keyTimeline(text, fist, speed, error);
    Decoders r;
    r.off = characterErrorRate(line.sent, decodeByProgram(line, false));
    r.on = characterErrorRate(line.sent, decodeByProgram(line, true));
#ifdef ZAM_BENCH_LIBCW
    r.libcw = characterErrorRate(line.sent, decodeByLibcw(line, speed.fromWpm));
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
}
