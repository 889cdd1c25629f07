/*
 * Sends a word in Morse, reads what the student keys back and grades it, in turns until a key, the
 * middle button or three silent turns end the run. runSendDrill owns one Drill that the steps
 * share: sendWord plays the word, readAnswer collects the characters the receiver decodes, and
 * grade updates the tallies that decide whether the word is repeated and how fast the next one is
 * sent. endDrill must come last, since it stops the key input and turns the tallies into practice
 * time, a history line and the fist report.
 */
#include "keyer/send_drill.h"

#include <algorithm>
#include <cstdint>

#include "base/program_state.h"
#include "base/screen_frame.h"
#include "base/setting_text.h"
#include "base/settings.h"
#include "base/title_box.h"
#include "keyer/fist_figures.h"
#include "keyer/fist_report.h"
#include "keyer/key_input.h"
#include "keyer/keyer_screen.h"
#include "morse/keying.h"
#include "morse/morse_table.h"
#include "morse/sending_speed.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "platform/text_console.h"
#include "progress/history.h"
#include "sending/callsigns.h"
#include "sending/word_lists.h"

namespace {

// The message in grade spells this number out as "Five", so the two have to change together.
constexpr int rightInARowForFaster = 5;
constexpr int fasterStepCpm = 5;
constexpr std::int64_t answerTimeoutMs = 15000;  // no key at all: no answer
constexpr int lessonGroupLength = 4;
constexpr int unansweredToEnd = 3;  // the student has left the key
constexpr int pauseBeforeAnswerMs = 300;
constexpr int pauseAfterVerdictMs = 1200;
constexpr int rightColour = 10;  // light green
constexpr int wrongColour = 12;  // light red

// Dialogue rows of the drill.
constexpr int introRow = 5;
constexpr int scoreRow = 7;
constexpr int turnRow = 10;
constexpr int keyedRow = 12;
constexpr int sentRow = 13;
constexpr int verdictRow = 15;
constexpr int fasterRow = 17;
constexpr int valueColumn = 12;  // after "You keyed: "

struct Drill {
    KeyInput input;
    FistRecord fist;
    int speedCpm = 0;
    int words = 0;
    int wordsRight = 0;
    int rightInARow = 0;
    int unanswered = 0;  // words in a row without a key
    int charactersSent = 0;
    int charactersWrong = 0;
    std::string missed;  // the sent characters keyed wrong, in order (CP437)
    std::int32_t startSecond = 0;
    bool ended = false;  // Esc, a key or the middle button
};

// Draws with repetition, so a character may occur twice. Needs a chosen lesson: nextDrillWord
// leaves this kind out while primaryChars is empty, as there would be nothing to index.
std::string lessonGroup() {
    std::string group;
    for (int i = 0; i < lessonGroupLength; ++i)
        group += primaryChars.str()[std::size_t(randomInt(int(primaryChars.size())))];
    return group;
}

void showLine(int row, const std::string& text) {
    gotoXY(1, row);
    clearToEndOfLine();
    writeAt(1, row, text);
}

void showScore(const Drill& d) {
    showLine(scoreRow, "Words: " + number(d.words) + "   right: " + number(d.wordsRight) +
                           "   right in a row: " + number(d.rightInARow) +
                           "   speed: " + number(d.speedCpm) + " cpm");
}

// Sends the word at the drill's speed, as the sender keys a text; a key between two
// characters ends the drill there, as it does while the student answers.
void sendWord(Drill& d, const std::string& word) {
    // The dot unit is recomputed from the settings, so the drill's speed is lent to them for one
    // word. The loop has no early return, so the student's own speed comes back even when a key
    // cuts the word short.
    const std::int16_t ownSpeed = settings.speedCpm;
    settings.speedCpm = std::int16_t(d.speedCpm);
    recomputeDotUnit();
    for (std::size_t i = 0; i < word.size() && !d.ended; ++i) {
        keyCode(lookupCode(static_cast<unsigned char>(word[i])));
        if (i + 1 < word.size()) letterGap();
        d.ended = keyAvailable();
    }
    settings.speedCpm = ownSpeed;
    recomputeDotUnit();
}

// The student's answer: the characters read until a word space follows them, a key or the
// middle button ends the drill, or nothing is keyed for a while.
std::string readAnswer(Drill& d) {
    std::string keyed;
    bool answered = false;
    const std::int64_t start = keyInputMs();
    std::int64_t lastActivity = start;
    while (!answered) {
        const std::int64_t now = keyInputMs();
        sampleKeyInput(d.input, now, [&](const Reception& r) {
            recordReception(d.fist, r);
            // A mark too short to count as an element also restarts the wait, since the receiver
            // reports it as a mark all the same.
            if (r.mark) lastActivity = now;
            if (r.character) {
                keyed += r.character->decoded;
                writeAt(valueColumn, keyedRow, keyed);
            }
            if (r.wordSpace && !keyed.empty()) answered = true;
        });
        if (keyAvailable() || keyerStop) {
            d.ended = true;
            break;
        }
        // The timeout holds only until the first character is read; from then on the word space
        // ends the answer.
        if (keyed.empty() && now - lastActivity > answerTimeoutMs) break;
        // The test above is strict, so the deadline lies one millisecond past the limit: with the
        // last activity at 2000 it is 17001, the first time at which the answer is given up.
        waitForKeyInput(d.input, keyInputMs(),
                        keyed.empty() ? lastActivity + answerTimeoutMs + 1 : -1);
    }
    return keyed;
}

// The answer under the word, each character in the colour of its verdict.
void showComparison(const std::string& word, const std::string& keyed) {
    showLine(keyedRow, "You keyed:");
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        // Compared by position, so a character left out puts the following ones out of step: for
        // PARIS keyed as PRIS only the P is right. Characters beyond the word's end are wrong.
        setTextColor(i < word.size() && word[i] == keyed[i] ? rightColour : wrongColour);
        writeAt(valueColumn + int(i), keyedRow, std::string(1, keyed[i]));
    }
    setTextColor(settings.textColor);
    showLine(sentRow, "It was   : " + word);
}

// Each try counts as a word, repeats included, and an empty answer charges all the word's
// characters as wrong.
void grade(Drill& d, const std::string& word, const std::string& keyed) {
    showLine(turnRow, "");
    d.unanswered = keyed.empty() ? d.unanswered + 1 : 0;
    d.words += 1;
    d.charactersSent += int(word.size());
    const std::string mistakes = drillMistakes(word, keyed);
    d.charactersWrong += int(mistakes.size());
    d.missed += mistakes;
    showComparison(word, keyed);
    if (mistakes.empty()) {
        d.wordsRight += 1;
        d.rightInARow += 1;
        showLine(verdictRow, "Right!");
        // True at 5, 10, 15 and so on in a row; the last step is cut short so that the speed stops
        // at maxSpeedCpm.
        if (d.rightInARow % rightInARowForFaster == 0 && d.speedCpm < maxSpeedCpm) {
            d.speedCpm = std::min(maxSpeedCpm, d.speedCpm + fasterStepCpm);
            showLine(fasterRow,
                     "Five right in a row: a little faster, " + number(d.speedCpm) + " cpm.");
        }
    } else {
        d.rightInARow = 0;
        showLine(verdictRow, keyed.empty() ? "No answer: listen again." : "Not quite: once more.");
    }
    showScore(d);
}

void drawDrill(const Drill& d) {
    drawKeyerScreen();
    drawTitleBox(30, 1, "      SEND DRILL      ");
    writeAt(1, introRow,
            "Listen, then key it back on your key. Esc or the middle button ends the drill.");
    showScore(d);
}

void endDrill(Drill& d) {
    // A key that ended the drill is still waiting, as the loops only test for it; left there it
    // would reach whatever reads the keyboard next.
    discardOneKey();
    stopKeyInput();
    // Over midnight the difference turns negative, and the run then counts as one second.
    const int seconds = std::max(1, secondsSinceMidnight(timeOfDay()) - d.startSecond);
    settings.practiceSeconds = std::int16_t(settings.practiceSeconds + seconds);
    // Only graded words count, so a drill ended during its first word leaves no history line. The
    // keying time is rounded to whole seconds, 12499 ms to 12 and 12500 ms to 13, and is at least
    // one.
    if (d.words > 0) {
        recordGradedExercise(
            ExerciseKind::sendDrill,
            number(d.wordsRight) + " of " + number(d.words) + " words right",
            sendingSpeed(d.fist.characters, std::max<long long>(1, (d.fist.keyingMs + 500) / 1000)),
            d.charactersSent, seconds, d.charactersWrong, d.missed);
    }
    fistReportAfterRun(d.fist);
}

}  // namespace

// Without a lesson the turns go by two instead of three, which shuts out the default branch: turn
// 5 gives a group with a lesson and a callsign without one.
std::string nextDrillWord(int turn) {
    const int kinds = primaryChars.empty() ? 2 : 3;
    switch (turn % kinds) {
        case 0:
            return std::string(randomCommonWord());
        case 1:
            return makeCallsign();
        default:
            return lessonGroup();
    }
}

// Collects the word's own characters, not what was keyed in their place: PARIS answered with PAR
// gives IS.
std::string drillMistakes(std::string_view word, std::string_view keyed) {
    std::string mistakes;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (i >= keyed.size() || keyed[i] != word[i]) mistakes += word[i];
    // Extra characters matter only after an otherwise right answer, and only the first is kept: CQ
    // answered with CQDE gives D. Without this the answer would pass as right.
    if (mistakes.empty() && keyed.size() > word.size()) mistakes += keyed[word.size()];
    return mistakes;
}

void runSendDrill() {
    Drill d;
    d.speedCpm = settings.speedCpm;
    d.startSecond = secondsSinceMidnight(timeOfDay());
    drawDrill(d);
    d.input = startKeyInput();
    std::string word;
    for (int turn = 0; !d.ended; ++turn) {
        // A miss sets the row to zero, but it is also zero before the first word, hence the test
        // of words.
        const bool again = d.words > 0 && d.rightInARow == 0;
        // turn rises on repeats too, so the kind that follows a repeated word depends on how many
        // tries it took.
        if (!again) word = nextDrillWord(turn);
        showLine(turnRow, again ? "Once more: listen ..." : "Listen ...");
        for (int row : {keyedRow, sentRow, verdictRow, fasterRow}) showLine(row, "");
        sendWord(d, word);
        if (d.ended) break;
        delayMs(pauseBeforeAnswerMs);
        showLine(turnRow, "Your turn: key it back.");
        showLine(keyedRow, "You keyed:");
        const std::string keyed = readAnswer(d);
        // An answer broken off by the student is dropped ungraded.
        if (d.ended) break;
        grade(d, word, keyed);
        delayMs(pauseAfterVerdictMs);
        // Tested after the pause, so that the last verdict stays up long enough to be read.
        if (d.unanswered == unansweredToEnd) break;
    }
    endDrill(d);
}
