// Human fists on the hand key, for the receiver's benchmark and its goals: key timelines of a
// QSO text at a speed that may change, every mark and gap off by its own random factor, with
// the contact bouncing if asked; the receiver fed them sample by sample as the keyer screen
// feeds it; and the character error rate of what it read.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// QSO phrases with digits, "/", "?", "=" and the procedure signs AR "<" and SK "+" (not KA,
// which starts the keyer screen's stop-watch), repeated up to the given length.
std::string qsoText(std::size_t characters);

// A fist: element lengths in dot units; every mark and gap is then scaled by its own factor
// drawn from N(1, error).
struct Fist {
    const char* name;
    double dashFrom, dashTo;  // each dash drawn uniformly from this range
    double letterGap;         // from the last release of a character to the next press
    double wordGap;
    double dot = 1.0;
    bool bounces = false;  // blips of 1-3 ms inside marks and gaps, and at their edges
};

inline constexpr Fist evenFist{"even", 3.0, 3.0, 3.0, 7.0};
inline constexpr Fist heavyFist{"heavy", 3.5, 4.0, 2.5, 7.0};
// Letters at speed, spaces twice as long: a student who still looks for the next letter.
inline constexpr Fist wideFist{"wide-spaced", 3.0, 3.0, 6.0, 14.0};
inline constexpr Fist bouncingFist{"bouncing", 3.0, 3.0, 3.0, 7.0, 1.0, true};

// The speed at a character: constant; from the first speed to the second at half the text
// and back, evenly in WPM; a step from the first to the second at half the text; or, with
// sweepCharacters, from the first to the second and back within that many characters, by
// the same factor every character, over and over.
struct Speed {
    double fromWpm, toWpm;
    bool step = false;
    std::size_t sweepCharacters = 0;
    double at(std::size_t i, std::size_t n) const;
};

struct Timeline {
    std::string sent;
    std::vector<std::pair<std::int64_t, std::int64_t>> downs;  // [press, release), ms
    std::int64_t endMs = 0;
};

Timeline keyTimeline(const std::string& text, const Fist& fist, Speed speed, double error);

// What the receiver reads from the timeline, from the default windows, sampled every ms.
std::string receiverReading(const Timeline& line, bool autoSpeed);

// Edit distance from the sent text after its first `freeCharacters` characters (spaces not
// counted) to the decoded text, over the length compared; whatever the decoder made of the
// free characters (a decoded prefix of any length) costs nothing.
double characterErrorRate(const std::string& sent, const std::string& decoded,
                          std::size_t freeCharacters);
// The first two words are free: the receiver's lock-in.
std::size_t lockInCharacters(const std::string& sent);

// The receiver's goals, each a character error rate with automatic speed on that it must
// not pass on a fist: from the default windows, the text of `characters` characters.
struct FistGoal {
    std::string what;
    Fist fist;
    Speed speed;
    double error;
    std::size_t freeCharacters;  // 0: the lock-in
    double goal;
};
inline constexpr std::size_t goalTextCharacters = 2000;
std::vector<FistGoal> receiverGoals();
// The fist benchmark's fists at one speed (even, heavy, wide-spaced) and its even fist changing
// speed, with the figures the receiver read them with before it adapted at every element: the
// character error rate after the lock-in, in percent to a tenth as the benchmark shows it, with
// automatic speed on, from the default windows, the text of `goalTextCharacters`. None may rise.
struct FistFigure {
    std::string what;
    Fist fist;
    Speed speed;
    double error;
    double percent;
};
std::vector<FistFigure> benchmarkFigures();
// A character error rate as the benchmark shows it: in percent, to a tenth.
double shownPercent(double rate);
// The characters up to a speed step at half the text, and `after` more.
std::size_t charactersPastStep(const std::string& text, std::size_t after);
