/*
 * Runs one keying session as a loop of sampling and waiting. Each Reception goes to show, which
 * records it for the fist report first and then updates the screen, the shared receivedText and
 * the timing. KeyerRun holds what belongs to one run, while receivedText and settings are
 * program-wide and outlive it. The key input has to be started before the first sample and is
 * stopped before the report takes over.
 */
#include "keyer/decoder.h"

#include <algorithm>
#include <cstdint>

#include "base/program_state.h"
#include "base/setting_text.h"
#include "base/settings.h"
#include "keyer/fist_report.h"
#include "keyer/key_input.h"
#include "keyer/keyer_screen.h"
#include "morse/keying.h"
#include "morse/morse_table.h"
#include "morse/sending_speed.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/sound.h"
#include "platform/text_console.h"
#include "progress/history.h"
#include "qso/qso_generator.h"

// The key is sampled every millisecond while it is at work (the 1 ms delay that ends a sample
// paces it), and at rest only when it or the terminal moves or a pause ends; the receiver
// reads it; the screen keys the side tone, shows what was read, times KA..AR (or SK),
// and after a pause of 5 s in QSO mode, when over 2 characters came, lets the partner station
// answer. A key in the keyboard buffer or the middle button ends the run.

namespace {

constexpr int qsoReplyPauseHundredths = 500;
constexpr int msPerHundredth = 10;
constexpr std::size_t receivedTextLimit = 160;
constexpr int doubleScreenTextColumn = 61;
constexpr int doubleScreenWrapTextColumn = 60;
constexpr int codeFieldEnd = 58;     // a pattern may reach up to here
constexpr int codeColumnLimit = 53;  // past this the code field starts a new row
constexpr int lastTextColumn = 78;
constexpr int singleScreenClearRow = 22;
constexpr int doubleScreenClearRow = 23;
constexpr int reportRows = 5;
constexpr int timingSignalHz = 3200;
constexpr int timingSignalMs = 40;
constexpr char kaSign = '>';
constexpr char arSign = '<';
constexpr char skSign = '+';

struct KeyerRun {
    KeyInput input;
    bool timingActive = false;
    std::int32_t startSecond = 0;
    int charCount = 0;
    int wrongCount = 0;
    // Patterns and decoded text have separate write positions; on the double screen their rows
    // advance together, which keeps a character level with its pattern.
    int codeCol = 1, codeRow = 1, textCol = 1, textRow = 1;
    FistRecord fist;  // everything keyed, for the fist report
};

std::int32_t readSeconds() {
    return secondsSinceMidnight(timeOfDay());
}

void addPracticeSeconds(int seconds) {
    settings.practiceSeconds = static_cast<std::int16_t>(settings.practiceSeconds + seconds);
}

int firstTextColumn() {
    return settings.keyerDoubleScreen ? doubleScreenTextColumn : 1;
}

void resetPositions(KeyerRun& run) {
    run.codeCol = 1;
    run.codeRow = 1;
    run.textRow = 1;
    run.textCol = firstTextColumn();
}

void keyTimingSignal() {
    sound(timingSignalHz);
    delayMs(timingSignalMs);
    sound(silentToneHz);
    delayMs(timingSignalMs);
    sound(timingSignalHz);
    delayMs(timingSignalMs);
    sound(silentToneHz);
}

void showWordSpace(KeyerRun& run) {
    if (settings.keyerDoubleScreen) {
        writeAt(run.codeCol, run.codeRow, "  ");
        run.codeCol += 2;
    }
    writeAt(run.textCol, run.textRow, " ");
    receivedText.append(' ');
    run.textCol += 1;
}

void showPattern(KeyerRun& run, const ReceivedPattern& pattern) {
    ReceivedPattern shown = pattern;
    if (static_cast<int>(shown.size()) + run.codeCol > codeFieldEnd) {
        // A pattern too long for the field is cut and marked: 8 elements at column 53 would reach
        // 61, so 5 are kept and undecodedCharacter follows. Word spaces also move codeCol, and the
        // lower limit of 0 keeps the length from turning negative before the cast.
        shown = shown.str().substr(
            0, static_cast<std::size_t>(std::max(0, codeFieldEnd - run.codeCol)));
        shown.append(undecodedCharacter);
    }
    writeAt(run.codeCol, run.codeRow, " " + shown.str());
    run.codeCol += static_cast<int>(shown.size()) + 1;
    if (run.codeCol > codeColumnLimit) {
        run.codeCol = 1;
        run.codeRow += 1;
        // One column short on purpose: the increment below brings it to 61, the first text column.
        run.textCol = doubleScreenWrapTextColumn;
        run.textRow += 1;
    }
    run.textCol += 1;
    // Here the text part is full while the code field still has room, after columns 61 to 78. It
    // cannot follow the wrap above in the same call, which leaves textCol at 61.
    if (run.textCol > lastTextColumn) {
        run.codeCol = 1;
        run.codeRow += 1;
        run.textCol = doubleScreenTextColumn;
        run.textRow += 1;
    }
}

void startTiming(KeyerRun& run) {
    run.startSecond = readSeconds();
    run.wrongCount = 0;
    // KA has been counted before this call. From -1, 20 characters and the closing sign bring the
    // count to 20.
    run.charCount = -1;  // neither KA nor the closing sign counts
    keyTimingSignal();
    run.timingActive = true;
    clearWindow();
    resetPositions(run);
    writeAt(run.textCol, run.textRow, std::string(1, kaSign));
    run.textCol += 1;
}

void stopTiming(KeyerRun& run) {
    // One second is taken off, so a start at 100 and a stop at 131 give 30. The minimum of 1 keeps
    // the speed calculation from getting a duration of zero.
    const int elapsed = std::max(1, readSeconds() - run.startSecond - 1);
    addPracticeSeconds(elapsed);
    recordKeyerTiming(elapsed, run.charCount, run.wrongCount);
    run.timingActive = false;
    writeLine();
    writeLine();
    keyTimingSignal();
    const int speed = sendingSpeed(run.charCount, elapsed).cpm;
    writeLine("Your time: in " + number(elapsed) + " sec. " + number(run.charCount) +
              " char's, this is speed " + number(speed));
    writeText("But you have make " + number(run.wrongCount) + " mistakes !!!");
    writeLine();
    writeLine();
    run.codeCol = 1;
    // The report ends five lines through the console's own cursor, which the stored positions do
    // not follow by themselves.
    run.codeRow += reportRows;
    run.textCol = firstTextColumn();
    run.textRow += reportRows;
}

void showCharacter(KeyerRun& run, const ReceivedCharacter& received) {
    const char ch = received.decoded;
    writeAt(run.textCol, run.textRow, std::string(1, ch));
    receivedText.append(ch);
    // Passing the limit empties the whole text, the new character included. Spaces are appended
    // without this test, so it takes effect at the next character.
    if (receivedText.size() > receivedTextLimit) receivedText.clear();

    if (settings.keyerDoubleScreen) {
        showPattern(run, received.pattern);
    } else {
        run.textCol += 1;
    }
    // Acts on the single screen only, since showPattern has already wrapped the text column on the
    // double screen.
    if (run.textCol > lastTextColumn) {
        run.textCol = 1;
        run.textRow += 1;
    }
    const int clearRow = settings.keyerDoubleScreen ? doubleScreenClearRow : singleScreenClearRow;
    if (run.textRow >= clearRow) {
        clearWindow();
        resetPositions(run);
    }

    // Counting comes before the sign tests because startTiming overwrites the count and stopTiming
    // reports it.
    run.charCount += 1;
    if (ch == undecodedCharacter) run.wrongCount += 1;
    if (ch == kaSign && !run.timingActive) {
        startTiming(run);
    } else if ((ch == arSign || ch == skSign) && run.timingActive) {
        stopTiming(run);
    }
}

void show(KeyerRun& run, const Reception& reception) {
    recordReception(run.fist, reception);
    if (reception.wordSpace) showWordSpace(run);
    if (reception.character) showCharacter(run, *reception.character);
    if (reception.windowsChanged) {
        setKeyerWindows(settings, run.input.receiver.windows);
        refreshKeyerStatus();
        gotoXY(run.textCol, run.textRow);
    }
}

bool qsoReplyWaits() {
    // Spaces count towards the length too, as showWordSpace appends them.
    return settings.keyerQsoMode && receivedText.size() > 2;
}

bool qsoReplyDue(const KeyerRun& run, std::int64_t now) {
    return receiverIdleMs(run.input.receiver, now) / msPerHundredth > qsoReplyPauseHundredths &&
           qsoReplyWaits();
}

// When the partner answers if nothing more is keyed; -1 when it does not.
std::int64_t qsoReplyDueMs(const KeyerRun& run, std::int64_t now) {
    if (!qsoReplyWaits()) return -1;
    const std::int64_t idleMs = receiverIdleMs(run.input.receiver, now);
    // Has to agree with qsoReplyDue, where the idle time divided by 10 must exceed 500: that first
    // holds at 5010 ms. After 2000 ms of rest the answer is due 3010 ms from now.
    return now - idleMs + (qsoReplyPauseHundredths + 1) * msPerHundredth;
}

void startRun(KeyerRun& run) {
    run = KeyerRun{};
    resetPositions(run);
    run.input = startKeyInput();
    clearWindow();
    gotoXY(1, 1);
}

void endRun(KeyerRun& run) {
    // A passage still open at the end counts as practice time; a closed one was already added by
    // stopTiming and gives 0 here.
    const int unfinishedTiming = run.timingActive ? readSeconds() - run.startSecond : 0;
    addPracticeSeconds(unfinishedTiming);
    recordKeyerRun(unfinishedTiming);
    run.timingActive = false;
    // The loop only tests for a key, so the one that ended it is removed here, before the report.
    discardOneKey();
    stopKeyInput();
}

// One sample; returns false when the run ends.
bool sample(KeyerRun& run) {
    const std::int64_t now = keyInputMs();
    if (qsoReplyDue(run, now)) {
        makeQsoReply();
    } else {
        sampleKeyInput(run.input, now, [&](const Reception& r) { show(run, r); });
    }
    return !keyAvailable() && !keyerStop;
}

}  // namespace

void runKeyerDecoding() {
    KeyerRun run;
    startRun(run);
    while (sample(run)) {
        // The time is read again because showing a character, a timing signal or a partner's
        // answer may have taken a while since the sample began.
        const std::int64_t now = keyInputMs();
        waitForKeyInput(run.input, now, qsoReplyDueMs(run, now));
    }
    endRun(run);
    fistReportAfterRun(run.fist);
}
