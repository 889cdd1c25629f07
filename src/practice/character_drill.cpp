/*
 * Runs a drill that keys one Morse character at a time and times the key typed in answer. Each
 * round of characterDrill pauses, drops keys typed ahead, draws and keys a character, waits for
 * the answer, then books and shows it. The Drill struct carries the pool, the tallies and the
 * missed characters waiting to return from round to round. With the Koch pool, enough right
 * answers raise exerciseSettings.drillKochCharacters, which keeps its new value after the drill.
 * At the end the time is added to the practice time, and the results are recorded if at least one
 * character was answered or timed out.
 */
#include "practice/character_drill.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "band/band_conditions.h"
#include "base/exercise_settings.h"
#include "base/program_state.h"
#include "base/screen_frame.h"
#include "base/settings.h"
#include "base/title_box.h"
#include "morse/keying.h"
#include "morse/morse_table.h"
#include "morse/sending_speed.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/nearest.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "platform/text_console.h"
#include "progress/character_record.h"
#include "progress/history.h"
#include "sending/weak_characters.h"

namespace {

// The order in which the Koch method brings in the characters.
constexpr std::string_view kochOrder = "KMURESNAPTLWI.JZ=FOY,VG5/Q92H38B?47C1D60X";
constexpr int answersForGrowth = 50;
constexpr int rightForGrowth = 45;       // 90 % of them
constexpr int comesBackAfter = 2;        // a missed character returns after this many others
constexpr int pauseAfterAnswerMs = 300;  // with a word gap, which the letter space stretches
constexpr int pollMs = 1;
constexpr std::int64_t usPerMs = 1000, usPerSecond = 1'000'000;

constexpr int poolRow = 7, instructionRow = 8, answerRow = 11, codeRow = 12;
constexpr int figuresRow = 14, growthRow = 15, newCharacterRow = 17, endRow = 21;

struct Drill {
    std::string pool;
    std::vector<std::pair<char, int>> comingBack;  // character, others still before it
    // Holds the newest answersForGrowth results at most, and starts empty again after each growth.
    std::deque<bool> lastAnswers;                  // for the Koch order's growth
    ExerciseCharacters tallies;
    // Keyed by milliseconds, with right answers only, so misses and timeouts don't shift the
    // median.
    std::map<int, long long> reactions;  // how often each reaction time came
    int answers = 0, right = 0;
    std::string missed;
};

// The Koch order as far as the drill has come, or the lesson's characters that can be keyed,
// each once, in capitals.
std::string poolOf(bool koch) {
    // A setting of 5 gives KMURE; substr stops at the end of the order, so a larger setting than
    // its length gives all of it.
    if (koch) {
        return std::string(
            kochOrder.substr(0, static_cast<std::size_t>(exerciseSettings.drillKochCharacters)));
    }
    std::string pool;
    // A lesson without a character that can be keyed gives an empty pool, and characterDrill then
    // returns before drawing anything.
    for (char c : std::string_view(lessonTable[currentLesson])) {
        const char capital = static_cast<char>(upperCase(static_cast<unsigned char>(c)));
        if (hasMorseCode(static_cast<unsigned char>(capital)) &&
            pool.find(capital) == std::string::npos)
            pool.push_back(capital);
    }
    return pool;
}

bool kochPool() {
    return exerciseSettings.drillPool == 0;
}

std::string spaced(std::string_view pool) {
    std::string text;
    for (char c : pool) {
        if (!text.empty()) text.push_back(' ');
        text.push_back(c);
    }
    return text;
}

// Padding to 79 columns wipes what a longer earlier text left in the row, so an empty text clears
// it; a longer text is cut.
void writeRow(int row, const std::string& text) {
    std::string padded = text;
    padded.resize(79, ' ');
    writeAt(1, row, padded);
}

void drawFigures(const Drill& d) {
    char text[120];
    const int median = medianOfCounts(d.reactions);
    // Before the first answer the share is shown as 0.0 instead of dividing by zero, and a
    // negative median as a dash.
    std::snprintf(text, sizeof text, "Answers %d, right %d (%.1f %%), median reaction %s",
                  d.answers, d.right, d.answers == 0 ? 0.0 : 100.0 * d.right / d.answers,
                  median < 0 ? "-" : (std::to_string(median) + " ms").c_str());
    writeRow(figuresRow, text);
    if (!kochPool()) return;
    const auto rightOfLast = std::count(d.lastAnswers.begin(), d.lastAnswers.end(), true);
    writeRow(growthRow, "Koch order: " + std::to_string(rightOfLast) + " right of the last " +
                            std::to_string(d.lastAnswers.size()) + " (" +
                            std::to_string(rightForGrowth) + " of " +
                            std::to_string(answersForGrowth) + " bring the next character)");
}

void drawScreen(const Drill& d) {
    clearWindow();
    drawTitleBox(24, 3, "   Instant character drill   ");
    writeRow(poolRow, "Characters: " + spaced(d.pool));
    writeRow(instructionRow, "Type each character as soon as you hear it (" +
                                 std::to_string(exerciseSettings.drillTimeLimitS) +
                                 " s at most). Esc ends.");
    drawFigures(d);
}

// Draws a returning character whose count has run out, else one from the pool. The counts fall
// only on a pool draw: a character missed with count 2 sees 1 and 0 on the next two draws and is
// returned on the third. While another returning character is served the counts stand still, so a
// wait can be longer than comesBackAfter.
char nextCharacter(Drill& d) {
    for (auto it = d.comingBack.begin(); it != d.comingBack.end(); ++it) {
        if (it->second <= 0) {
            const char c = it->first;
            d.comingBack.erase(it);
            return c;
        }
    }
    for (auto& [c, others] : d.comingBack) --others;
    if (exerciseSettings.weakCharactersOften != 0) return drawWeightedCharacter(d.pool);
    return d.pool[static_cast<std::size_t>(randomInt(static_cast<int>(d.pool.size())))];
}

// Keys typed ahead of the character are no answer to it; an Esc among them still ends.
bool discardTypedAhead() {
    // The loop goes on after an Esc, so keys queued behind it are dropped too and can't answer the
    // closing prompt.
    bool esc = false;
    while (keyAvailable()) {
        const KeyPress key = readKeyPress();
        esc = esc || (!key.extended && key.code == keyEsc);
    }
    return esc;
}

// The character, and when its last element ended on the monotonic clock: every element is
// followed by one dot unit of silence.
std::int64_t keyCharacter(char c) {
    keyCode(lookupCode(static_cast<unsigned char>(c)));
    // The dot unit is in milliseconds: at 60, the last element ended 60,000 microseconds before
    // the sound position.
    return soundPositionMicroseconds() - settings.dotUnit * usPerMs;
}

// The default value stands for a timeout: nothing given, no Esc, and a reaction of -1.
struct Answer {
    bool given = false;
    bool esc = false;
    char character = noAnswer;
    int reactionMs = -1;
};

// Polls until a key or the time limit, which runs from the end of the last element and not from
// this call. Extended keys are skipped without restarting the limit. The result is an answer, an
// Esc, or the default Answer on a timeout.
Answer awaitAnswer(std::int64_t elementEndUs) {
    const std::int64_t limitUs = exerciseSettings.drillTimeLimitS * usPerSecond;
    for (;;) {
        if (keyAvailable()) {
            // The arrival time is asked for while the key is still waiting, since readKeyPress
            // takes it out of the queue.
            const std::int64_t arrivalUs = keyArrivalMicroseconds();
            const KeyPress key = readKeyPress();
            if (key.extended) continue;
            if (key.code == keyEsc) return {false, true};
            // A key pressed before the last element has ended counts as a reaction of 0 instead of
            // a negative time; 412,600 microseconds become 413 ms.
            const auto reaction = std::max<std::int64_t>(0, arrivalUs - elementEndUs);
            return {true, false, static_cast<char>(upperCase(key.code)),
                    static_cast<int>(nearest(double(reaction) / usPerMs))};
        }
        if (monotonicMicroseconds() - elementEndUs > limitUs) return {};
        delayMs(pollMs);
    }
}

// Adds the next Koch character once the window is full and at least 45 of its 50 answers are
// right, unless the whole order is in use.
void growKochPool(Drill& d) {
    if (!kochPool() || d.lastAnswers.size() < answersForGrowth) return;
    if (std::count(d.lastAnswers.begin(), d.lastAnswers.end(), true) < rightForGrowth) return;
    if (exerciseSettings.drillKochCharacters >= static_cast<int>(kochOrder.size())) return;
    ++exerciseSettings.drillKochCharacters;
    d.pool = poolOf(true);
    // The new character starts a fresh window, so the next growth needs another fifty answers.
    d.lastAnswers.clear();
    // The Koch pool is a prefix of the order, so its last character is the one just added.
    const char added = d.pool.back();
    writeRow(poolRow, "Characters: " + spaced(d.pool));
    writeRow(newCharacterRow, std::string("New character: ") + added + "  " +
                                  std::string(lookupCode(static_cast<unsigned char>(added))));
}

// Books one round. A timeout counts as an answer that isn't right, and only a right answer passes
// its reaction time on; the others pass -1.
void noteAnswer(Drill& d, char c, const Answer& a) {
    const bool right = a.given && a.character == c;
    ++d.answers;
    d.lastAnswers.push_back(right);
    if (d.lastAnswers.size() > answersForGrowth) d.lastAnswers.pop_front();
    addGradedCharacter(d.tallies, c, a.given ? a.character : noAnswer, right ? a.reactionMs : -1);
    if (right) {
        ++d.right;
        ++d.reactions[a.reactionMs];
    } else {
        d.missed.push_back(c);
        // A character missed again while it still waits gets a second entry and returns once for
        // each.
        d.comingBack.push_back({c, comesBackAfter});
    }
}

void showAnswer(char c, const Answer& a) {
    if (a.given && a.character == c) {
        writeRow(answerRow,
                 std::string("Right: ") + c + "   " + std::to_string(a.reactionMs) + " ms");
        writeRow(codeRow, "");
        return;
    }
    writeRow(answerRow, std::string("It was ") + c + ", " +
                            (a.given ? std::string("you typed ") + a.character : "no answer"));
    writeRow(codeRow,
             std::string(1, c) + "  " + std::string(lookupCode(static_cast<unsigned char>(c))));
}

void pauseAfterAnswer() {
    delayMs(pauseAfterAnswerMs);
    wordGap();
}

void recordDrill(const Drill& d, int seconds) {
    const std::string detail = kochPool()
                                   ? "Koch order, " + std::to_string(d.pool.size()) + " characters"
                                   : "lesson " + std::to_string(currentLesson);
    // Words per minute are taken as a fifth of the characters per minute: 100 cpm gives 20 WPM.
    const SendingSpeed speed{settings.speedCpm, nearest(settings.speedCpm / 5.0)};
    recordGradedExercise(ExerciseKind::characterDrill, detail, speed, d.answers, seconds,
                         d.answers - d.right, d.missed);
    recordCharacters(ExerciseKind::characterDrill, d.tallies);
}

}  // namespace

void characterDrill() {
    Drill d;
    d.pool = poolOf(kochPool());
    if (d.pool.empty()) return;
    loadCharacterWeights();
    drawScreen(d);
    noSound();
    beginBand();  // the band sounds through the waits for an answer too
    const std::int64_t startUs = monotonicMicroseconds();
    for (;;) {
        pauseAfterAnswer();
        if (discardTypedAhead()) break;
        const char c = nextCharacter(d);
        // The character is keyed first, and the end time this returns is the zero point of the
        // reaction time.
        const Answer a = awaitAnswer(keyCharacter(c));
        // Leaving before noteAnswer keeps the character that was cut off by Esc out of the
        // figures.
        if (a.esc) break;
        noteAnswer(d, c, a);
        showAnswer(c, a);
        // The repeat is for listening only: its end time is ignored, and keys typed during it are
        // dropped at the start of the next round.
        if (!(a.given && a.character == c)) {
            pauseAfterAnswer();
            keyCharacter(c);
        }
        growKochPool(d);
        // Drawn after the growth step, so a window just cleared shows as 0 right of the last 0.
        drawFigures(d);
    }
    endBand();
    noSound();
    // Even a drill ended at once counts as one second.
    const int seconds = std::max(
        1, static_cast<int>(nearest(double(monotonicMicroseconds() - startUs) / usPerSecond)));
    settings.practiceSeconds = static_cast<std::int16_t>(settings.practiceSeconds + seconds);
    if (d.answers > 0) recordDrill(d, seconds);
    writeRow(endRow, "The drill has ended. Press any key!");
    readKeyPress();
}
