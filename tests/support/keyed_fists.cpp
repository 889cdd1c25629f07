/*
 * Turns a text into key presses with human timing errors, plays them to the receiver and scores
 * what it read. keyTimeline asks Speed::at for the speed at each character and draws every length
 * from one seeded generator, so equal arguments give an equal timeline. receiverReading samples
 * that timeline, and characterErrorRate compares the result with the timeline's sent text.
 * receiverGoals and benchmarkFigures only list the cases and their limits; the caller runs them,
 * with the text of goalTextCharacters that their free character counts are worked out for.
 */
#include "support/keyed_fists.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

#include "base/settings.h"
#include "keyer/receiver.h"
#include "morse/morse_table.h"

namespace {

constexpr std::int64_t startMs = 1000;
// Silence after the last character, long enough to let the receiver finish it before the samples
// stop.
constexpr std::int64_t endPauseMs = 3000;
constexpr unsigned seed = 20261223;
constexpr double elementGapUnits = 1.0;
// By the usual PARIS count a dot lasts 1200 / WPM ms, so 100 ms at 12 WPM.
constexpr double wpmUnitMs = 1200.0;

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

// A bouncing contact: within [from, to) the key is held `down`; a blip of the other state
// 1-3 ms long falls somewhere inside, one at its start and one at its end (into the next
// period), each away from the edges by a millisecond at least.
void addBounces(Timeline& line, std::mt19937& random) {
    std::uniform_int_distribution<int> blip(1, 3);
    std::vector<std::pair<std::int64_t, std::int64_t>> bounced;
    for (std::size_t i = 0; i < line.downs.size(); ++i) {
        auto [press, release] = line.downs[i];
        std::vector<std::pair<std::int64_t, std::int64_t>> ups;  // blips up inside the mark
        const std::int64_t length = release - press;
        // A mark of 12 ms or less stays whole. From 13 ms on, the first blip is over by press + 3,
        // the inner one starts at press + 4 or later and ends by release - 5, so they never touch
        // or change order.
        if (length > 12) {
            std::uniform_int_distribution<std::int64_t> where(press + 4, release - 8);
            const std::int64_t inside = where(random);
            ups.push_back({press + 1, press + 1 + blip(random) % 2 + 1});
            ups.push_back({inside, inside + blip(random)});
        }
        // Cuts the mark at its blips: 1000 to 1100 with blips 1001 to 1003 and 1050 to 1052
        // becomes 1000 to 1001, 1003 to 1050 and 1052 to 1100.
        std::int64_t from = press;
        for (const auto& [upFrom, upTo] : ups) {
            if (upFrom > from) bounced.push_back({from, upFrom});
            from = upTo;
        }
        bounced.push_back({from, release});
        // Blips down after the release and somewhere in the gap.
        const std::int64_t next = i + 1 < line.downs.size() ? line.downs[i + 1].first : line.endMs;
        // The same margins as in a mark: the first blip ends by release + 3, the inner one lies
        // between release + 5 and next - 5. The periods therefore stay in order without overlap,
        // as receiverReading needs them.
        if (next - release > 12) {
            const std::int64_t after = release + 1;
            bounced.push_back({after, after + blip(random) % 2 + 1});
            std::uniform_int_distribution<std::int64_t> where(release + 5, next - 8);
            const std::int64_t inside = where(random);
            bounced.push_back({inside, inside + blip(random)});
        }
    }
    line.downs = bounced;
}

// Drops leading and trailing spaces and shortens runs to one, so that surplus word spaces do not
// count as errors.
std::string tidy(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace

std::string qsoText(std::size_t characters) {
    std::string text;
    // Only whole phrases are added, so the text may be longer than asked: 31 characters give the
    // first phrase alone, 32 give the first two, 60 characters.
    for (std::size_t i = 0; text.size() < characters; ++i) {
        if (!text.empty()) text += ' ';
        text += phrases[i % std::size(phrases)];
    }
    return text;
}

double Speed::at(std::size_t i, std::size_t n) const {
    if (sweepCharacters > 0) {
        const double x = double(i % sweepCharacters) / double(sweepCharacters);
        // The exponent climbs from 0 to 1 at mid-sweep and falls back. For 50 to 5 WPM over 70
        // characters, character 0 gets 50 and character 35 gets 5. A sweep takes precedence over
        // step, and both speeds must be above zero.
        return fromWpm * std::pow(toWpm / fromWpm, 1 - std::fabs(2 * x - 1));
    }
    const double x = double(i) / double(std::max<std::size_t>(n, 1));
    if (step) return x < 0.5 ? fromWpm : toWpm;
    // For 12 to 18 WPM a quarter of the way through the text gives 15, the middle 18 and three
    // quarters 15 again.
    return fromWpm + (toWpm - fromWpm) * (1 - std::fabs(2 * x - 1));
}

Timeline keyTimeline(const std::string& text, const Fist& fist, Speed speed, double error) {
    std::mt19937 random(seed);
    std::normal_distribution<double> factor(1.0, error);
    std::uniform_real_distribution<double> dash(fist.dashFrom, fist.dashTo);
    // The floor of 0.1 keeps a rare extreme draw from making a length zero or negative, which
    // would let time run backwards. Each call takes a draw, so adding or removing one shifts all
    // later lengths.
    auto scaled = [&](double units, double unitMs) {
        return units * unitMs * std::max(0.1, factor(random));
    };
    Timeline line;
    // Time is kept unrounded and only the edges are rounded to whole ms, so rounding errors do not
    // add up over a long text.
    double t = startMs;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const double unitMs = wpmUnitMs / speed.at(i, text.size());
        if (c == ' ') {
            // A space takes no time here: the letter before it has already added the word gap.
            line.sent += ' ';
            continue;
        }
        const std::string_view code = lookupCode(static_cast<unsigned char>(c));
        line.sent += static_cast<char>(decodePattern(code));  // as the table reads it back
        for (std::size_t e = 0; e < code.size(); ++e) {
            const double length = scaled(code[e] == '-' ? dash(random) : fist.dot, unitMs);
            const auto press = static_cast<std::int64_t>(std::lround(t));
            const auto release = static_cast<std::int64_t>(std::lround(t + length));
            // A mark lasts at least 1 ms, since the sampling would miss an empty one.
            line.downs.push_back({press, std::max(release, press + 1)});
            t += length;
            if (e + 1 < code.size()) t += scaled(elementGapUnits, unitMs);
        }
        const bool wordEnds = i + 1 < text.size() && text[i + 1] == ' ';
        // The word gap replaces the letter gap instead of adding to it, and runs at the speed of
        // the letter before it.
        t += scaled(wordEnds ? fist.wordGap : fist.letterGap, unitMs);
    }
    line.endMs = static_cast<std::int64_t>(t) + endPauseMs;
    // Bounces are drawn after all marks and gaps, so the same fist without bounces has the same
    // underlying timeline.
    if (fist.bounces) addBounces(line, random);
    return line;
}

std::string receiverReading(const Timeline& line, bool autoSpeed) {
    // The windows come from a fresh Settings, not from the program's current ones, so earlier
    // changes to the settings do not alter the reading.
    Receiver receiver = startReceiver(keyerWindowsOf(Settings{}), autoSpeed);
    std::string decoded;
    // Moves only forward, one pass over the periods, which must therefore be in time order. A
    // press counts from its first ms, and the release ms already reads up.
    std::size_t next = 0;  // the first down period not yet over
    for (std::int64_t t = 0; t <= line.endMs; ++t) {
        while (next < line.downs.size() && line.downs[next].second <= t) ++next;
        const bool down = next < line.downs.size() && line.downs[next].first <= t;
        const Reception r = receiveKey(receiver, down, t);
        // The space goes first: when one sample reports both, it stands before the character.
        if (r.wordSpace) decoded += ' ';
        if (r.character) decoded += r.character->decoded;
    }
    return decoded;
}

std::size_t lockInCharacters(const std::string& sentAll) {
    const std::string sent = tidy(sentAll);
    // Without any space the inner search returns npos, and npos + 1 wraps to 0, so the outer one
    // finds nothing either. Fewer than two spaces make the whole text free. "CQ CQ CQ DE" has its
    // second space at index 5 and gives 4.
    const std::size_t secondSpace = sent.find(' ', sent.find(' ') + 1);
    if (secondSpace == std::string::npos) return sent.size();
    return static_cast<std::size_t>(std::count_if(sent.begin(), sent.begin() + long(secondSpace),
                                                  [](char c) { return c != ' '; }));
}

double characterErrorRate(const std::string& sentAll, const std::string& decodedAll,
                          std::size_t freeCharacters) {
    std::string sent = tidy(sentAll);
    std::size_t at = 0;
    // Skips the free characters and then the spaces behind them: "CQ CQ DE" with 4 free leaves
    // "DE" to compare.
    for (std::size_t counted = 0; at < sent.size() && counted < freeCharacters; ++at)
        if (sent[at] != ' ') ++counted;
    while (at < sent.size() && sent[at] == ' ') ++at;
    sent = sent.substr(at);
    const std::string decoded = tidy(decodedAll);
    // With nothing left to compare the rate is 0, which also avoids dividing by zero.
    if (sent.empty()) return 0;
    // The first row is all zeros instead of 0, 1, 2 and so on, which makes any decoded prefix
    // free. Against "DE", "XX DE" costs 0 and "XX DF" costs 1, a rate of 0.5.
    std::vector<int> row(decoded.size() + 1, 0), next(decoded.size() + 1);
    for (std::size_t i = 1; i <= sent.size(); ++i) {
        next[0] = int(i);
        for (std::size_t j = 1; j <= decoded.size(); ++j) {
            const int substitute = row[j - 1] + (sent[i - 1] == decoded[j - 1] ? 0 : 1);
            // The cheapest of a match or substitution, a sent character that was lost, and a
            // decoded character too many.
            next[j] = std::min({substitute, row[j] + 1, next[j - 1] + 1});
        }
        std::swap(row, next);
    }
    // After the last swap row holds the finished line. Its last entry makes surplus text at the
    // end count, and it cannot exceed the sent length, so the rate lies between 0 and 1.
    return double(row[decoded.size()]) / double(sent.size());
}

std::size_t charactersPastStep(const std::string& text, std::size_t after) {
    // Rounded up to match Speed::at, where the new speed starts at the first index not below half:
    // index 1001 in a text of 2001. Spaces are left out, as characterErrorRate counts its free
    // characters without them.
    const std::size_t half = (text.size() + 1) / 2;
    return after + static_cast<std::size_t>(std::count_if(text.begin(), text.begin() + long(half),
                                                          [](char c) { return c != ' '; }));
}

std::vector<FistGoal> receiverGoals() {
    constexpr double jitter = 0.10;
    constexpr std::size_t lockOnCharacters = 5, stepCharacters = 10, sweepCharacters = 70;
    constexpr double lockOnGoal = 0.01, stepGoal = 0.01, sweepGoal = 0.03, weightGoal = 0.03;
    constexpr double bounceGoal = 0.01;
    const std::string text = qsoText(goalTextCharacters);
    std::vector<FistGoal> goals;
    auto wpm = [](double w) { return std::to_string(static_cast<int>(w)) + " WPM"; };
    for (double w : {5.0, 12.0, 25.0, 50.0})
        goals.push_back({"contact bounce, " + wpm(w), bouncingFist, {w, w}, jitter, 0, bounceGoal});
    for (double w : {4.0, 5.0, 6.0, 8.0, 12.0, 20.0, 35.0, 50.0})
        goals.push_back(
            {"lock-on, " + wpm(w), evenFist, {w, w}, jitter, lockOnCharacters, lockOnGoal});
    // Everything before the step and the first 10 characters after it are free, so these goals
    // measure only how well the new speed is held.
    const std::size_t pastStep = charactersPastStep(text, stepCharacters);
    for (auto [from, to] : {std::pair{20.0, 10.0},
                            {10.0, 20.0},
                            {12.0, 24.0},
                            {24.0, 12.0},
                            {50.0, 25.0},
                            {6.0, 12.0}})
        goals.push_back({"step " + wpm(from) + " -> " + wpm(to),
                         evenFist,
                         {from, to, true},
                         jitter,
                         pastStep,
                         stepGoal});
    goals.push_back({"sweep 50 -> 5 -> 50 WPM",
                     evenFist,
                     {50, 5, false, sweepCharacters},
                     jitter,
                     0,
                     sweepGoal});
    goals.push_back({"sweep 5 -> 50 -> 5 WPM",
                     evenFist,
                     {5, 50, false, sweepCharacters},
                     jitter,
                     0,
                     sweepGoal});
    for (double dot : {0.6, 1.4})
        for (double ratio : {2.5, 4.5})
            for (double w : {8.0, 18.0, 35.0}) {
                // The ratio is in dots, while Fist wants units: a dot of 0.6 with ratio 2.5 gives
                // dashes of 1.5 units. The gaps keep their normal length, so only the marks are
                // off.
                const Fist weighted{"weighted", dot * ratio, dot * ratio, 3.0, 7.0, dot};
                goals.push_back({"dots " + std::to_string(dot).substr(0, 3) + ", dashes " +
                                     std::to_string(ratio).substr(0, 3) + " dots, " + wpm(w),
                                 weighted,
                                 {w, w},
                                 jitter,
                                 0,
                                 weightGoal});
            }
    return goals;
}

std::vector<FistFigure> benchmarkFigures() {
    struct Row {
        const Fist& fist;
        double error;
        // The columns must keep the order of the wpm array below, which is read with the same
        // index.
        std::array<double, 5> percent;  // at 8, 12, 18, 25 and 35 WPM
    };
    constexpr double wpm[] = {8, 12, 18, 25, 35};
    static const Row rows[] = {
        {evenFist, 0.00, {0.0, 0.0, 0.0, 0.0, 0.0}},
        {evenFist, 0.05, {0.0, 0.0, 0.0, 0.0, 0.0}},
        {evenFist, 0.10, {0.0, 0.0, 0.0, 0.0, 0.0}},
        {evenFist, 0.15, {0.7, 0.5, 0.5, 0.8, 1.0}},
        {evenFist, 0.20, {5.6, 4.9, 5.5, 6.3, 6.3}},
        {evenFist, 0.25, {16.6, 16.6, 17.4, 18.0, 20.4}},
        {heavyFist, 0.00, {0.0, 0.0, 0.0, 0.0, 0.0}},
        {heavyFist, 0.10, {0.0, 0.0, 0.1, 0.0, 0.2}},
        {heavyFist, 0.15, {1.3, 1.7, 1.0, 1.2, 1.4}},
        {wideFist, 0.00, {0.0, 0.0, 0.0, 0.0, 0.0}},
        {wideFist, 0.10, {0.0, 0.0, 0.0, 0.0, 0.0}},
        {wideFist, 0.15, {0.4, 0.5, 0.4, 0.6, 1.0}},
    };
    std::vector<FistFigure> figures;
    for (const Row& row : rows)
        for (std::size_t i = 0; i < std::size(wpm); ++i)
            figures.push_back({std::string(row.fist.name) + ", " +
                                   std::to_string(static_cast<int>(row.error * 100)) + " %, " +
                                   std::to_string(static_cast<int>(wpm[i])) + " WPM",
                               row.fist,
                               {wpm[i], wpm[i]},
                               row.error,
                               row.percent[i]});
    constexpr double changeError = 0.10;
    // Without the step flag the speed climbs to 18 at mid-text and returns to 12.
    figures.push_back({"12 -> 18 -> 12 WPM, gradually", evenFist, {12, 18}, changeError, 0.0});
    figures.push_back(
        {"12 -> 18 WPM at half the text", evenFist, {12, 18, true}, changeError, 0.0});
    figures.push_back(
        {"18 -> 12 WPM at half the text", evenFist, {18, 12, true}, changeError, 0.2});
    return figures;
}

double shownPercent(double rate) {
    // A rate of 0.0074 becomes 7.4, rounds to 7 and shows as 0.7. Dividing a whole number by 10
    // last gives the same double as the literal 0.7, so results can be compared directly with the
    // table's figures.
    return std::round(rate * 1000) / 10;
}
