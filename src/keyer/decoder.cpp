#include "keyer/decoder.h"

#include <algorithm>
#include <vector>

#include "base/exercise_settings.h"
#include "base/program_state.h"
#include "base/screen_frame.h"
#include "base/setting_text.h"
#include "base/settings.h"
#include "keyer/iambic_keyer.h"
#include "keyer/key_lines.h"
#include "keyer/keyer_screen.h"
#include "keyer/serial_port.h"
#include "keyer/speed_adaptation.h"
#include "morse/keying.h"
#include "morse/morse_table.h"
#include "morse/sending_speed.h"
#include "platform/bounded_string.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/models/pc_serial_registers.h"
#include "platform/mouse.h"
#include "platform/ports.h"
#include "platform/sound.h"
#include "platform/text_console.h"
#include "progress/history.h"
#include "qso/qso_generator.h"

// The sample loop, one sample a millisecond (the 1 ms delay that ends a sample paces it):
//
//   key down          -> side tone on, lastEdge := now (downStart at the first down sample)
//   release           -> side tone silent-running; the period becomes . - * or is ignored
//   pause > letter, a pattern waiting               -> character shown, lastEdge := now
//   pause > word, nothing waiting, no space yet     -> word space
//   pause > 5 s, QSO mode, over 2 characters came   -> the partner station answers
//   a key in the keyboard buffer, the middle button -> end of the run
//
// Pauses count from lastEdge, so the word space counts from the end of the character.
//
// With paddles the iambic keyer stands between the paddles and this loop: its elements are
// the key-down periods, their kinds known, and the pauses that end a character and a word are
// those of the keyer's speed (two and five units after the last element).

namespace {

constexpr int sampleMs = 1;
constexpr int qsoReplyPauseHundredths = 500;
constexpr std::size_t receivedTextLimit = 160;
constexpr int doubleScreenTextColumn = 61;
constexpr int doubleScreenWrapTextColumn = 60;
constexpr int codeFieldEnd = 58;     // a pattern may reach up to here
constexpr int codeColumnLimit = 53;  // past this the code field starts a new row
constexpr int lastTextColumn = 78;
constexpr int singleScreenClearRow = 22;
constexpr int doubleScreenClearRow = 23;
constexpr int reportRows = 5;
constexpr int paddleLetterGapUnits = 2;
constexpr int paddleWordGapUnits = 5;  // from the last element, so 3 after the letter's end
constexpr int usPerMs = 1000;
constexpr int msPerHundredth = 10;
constexpr int timingSignalHz = 3200;
constexpr int timingSignalMs = 40;
constexpr char kaSign = '>';
constexpr char arSign = '<';
constexpr char skSign = '+';

using CodeString = BoundedString<255>;

struct KeyerRun {
    CodeString codeString;
    int downCount = 0;
    std::int32_t downStart = 0;
    std::int32_t lastEdge = 0;
    std::int32_t lastRelease = -1;  // none yet in this run
    bool wordSpaceDone = true;
    bool timingActive = false;
    std::int32_t startSecond = 0;
    int charCount = 0;
    int wrongCount = 0;
    int codeCol = 1, codeRow = 1, textCol = 1, textRow = 1;
    ElementStats stats;
    bool paddles = false;
    IambicKeyer keyer;
    std::vector<KeyerEdge> edges;  // the keyer's edges of one sample
};

std::int32_t readHundredths() {
    return hundredthsSinceMidnight(timeOfDay());
}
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

// The straight key: the dot line of the port or the left button; the middle button stops.
bool sampleKey() {
    const KeyLines lines = sampleKeyLines(false);
    keyerStop = lines.stop;
    return lines.dot;
}

// The paddles through the keyer: the side tone follows its elements, each element joins the
// pattern as it ends. Returns whether the keyer's key is down.
bool samplePaddles(KeyerRun& run) {
    const KeyLines lines = sampleKeyLines(true);
    keyerStop = lines.stop;
    run.edges.clear();
    stepIambicKeyer(run.keyer, {lines.dot, lines.dash}, monotonicMicroseconds(), run.edges);
    for (const KeyerEdge& edge : run.edges) {
        if (edge.down) {
            sideTone(settings.toneHz);
        } else {
            sideTone(silentToneHz);
            run.codeString.append(edge.dash ? '-' : '.');
            run.lastEdge = readHundredths();
        }
    }
    return iambicKeyDown(run.keyer);
}

int paddleGapHundredths(int units) {
    return units * settings.dotUnit / msPerHundredth;
}
int letterGap(const KeyerRun& run) {
    return run.paddles ? paddleGapHundredths(paddleLetterGapUnits) : settings.keyerLetterGap;
}
int wordGap(const KeyerRun& run) {
    return run.paddles ? paddleGapHundredths(paddleWordGapUnits - paddleLetterGapUnits)
                       : settings.keyerWordGap;
}

void emitWordSpace(KeyerRun& run) {
    if (settings.keyerDoubleScreen) {
        writeAt(run.codeCol, run.codeRow, "  ");
        run.codeCol += 2;
    }
    writeAt(run.textCol, run.textRow, " ");
    receivedText.append(' ');
    run.textCol += 1;
    run.wordSpaceDone = true;
}

void showPattern(KeyerRun& run) {
    CodeString shown = run.codeString;
    if (static_cast<int>(shown.size()) + run.codeCol > codeFieldEnd) {
        shown = shown.str().substr(
            0, static_cast<std::size_t>(std::max(0, codeFieldEnd - run.codeCol)));
        shown.append(undecodedCharacter);
    }
    writeAt(run.codeCol, run.codeRow, " " + shown.str());
    run.codeCol += static_cast<int>(shown.size()) + 1;
    if (run.codeCol > codeColumnLimit) {
        run.codeCol = 1;
        run.codeRow += 1;
        run.textCol = doubleScreenWrapTextColumn;
        run.textRow += 1;
    }
    run.textCol += 1;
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
    run.charCount = -1;  // neither KA nor the closing sign counts
    keyTimingSignal();
    run.timingActive = true;
    clearWindow();
    resetPositions(run);
    writeAt(run.textCol, run.textRow, std::string(1, kaSign));
    run.textCol += 1;
}

void stopTiming(KeyerRun& run) {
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
    run.codeRow += reportRows;
    run.textCol = firstTextColumn();
    run.textRow += reportRows;
}

void showCharacter(KeyerRun& run) {
    const char ch = static_cast<char>(decodePattern(run.codeString));
    writeAt(run.textCol, run.textRow, std::string(1, ch));
    receivedText.append(ch);
    if (receivedText.size() > receivedTextLimit) receivedText.clear();

    if (settings.keyerDoubleScreen) {
        showPattern(run);
    } else {
        run.textCol += 1;
    }
    if (run.textCol > lastTextColumn) {
        run.textCol = 1;
        run.textRow += 1;
    }
    const int clearRow = settings.keyerDoubleScreen ? doubleScreenClearRow : singleScreenClearRow;
    if (run.textRow >= clearRow) {
        clearWindow();
        resetPositions(run);
    }

    run.charCount += 1;
    if (ch == undecodedCharacter) run.wrongCount += 1;
    if (ch == kaSign && !run.timingActive) {
        startTiming(run);
    } else if ((ch == arSign || ch == skSign) && run.timingActive) {
        stopTiming(run);
    }
}

void keyReleased(KeyerRun& run) {
    run.lastEdge = readHundredths();
    run.lastRelease = run.lastEdge;
    const int duration = run.lastEdge - run.downStart;
    sideTone(silentToneHz);
    const KeyElement element = classifyElement(duration);
    switch (element) {
        case KeyElement::dot:
            run.codeString.append('.');
            break;
        case KeyElement::dash:
            run.codeString.append('-');
            break;
        case KeyElement::invalid:
            run.codeString.append(undecodedCharacter);
            break;
        case KeyElement::ignored:
            break;
    }
    if (element != KeyElement::ignored) {
        recordElement(run.stats, duration);
        if (settings.keyerAutoSpeed && adaptKeyerTiming(run.stats))
            gotoXY(run.textCol, run.textRow);
    }
    run.downCount = 0;
}

void keyDown(KeyerRun& run, std::int32_t now) {
    if (run.downCount == 0) sideTone(settings.toneHz);
    run.downCount += 1;
    run.lastEdge = now;
    if (run.downCount != 1) return;
    run.downStart = readHundredths();
    // A press after a character ended: the pause is a letter or a word space.
    if (run.codeString.empty() && run.lastRelease >= 0)
        recordPause(run.stats, run.downStart - run.lastRelease);
}

void followStraightKey(KeyerRun& run, bool down, std::int32_t now) {
    if (down) {
        keyDown(run, now);
    } else if (run.downCount != 0) {
        keyReleased(run);
    }
}

bool qsoReplyDue(const KeyerRun& run, std::int32_t gap) {
    return gap > qsoReplyPauseHundredths && run.codeString.empty() && run.wordSpaceDone &&
           settings.keyerQsoMode && receivedText.size() > 2;
}

void startRun(KeyerRun& run) {
    run = KeyerRun{};
    resetPositions(run);
    run.paddles = exerciseSettings.keyType != keyTypeStraight;
    run.keyer =
        makeIambicKeyer(exerciseSettings.keyType == keyTypeIambicA ? IambicMode::a : IambicMode::b,
                        std::int64_t{settings.dotUnit} * usPerMs);
    if (printerKeyPort()) {
        showKeyPortHint(keyPortProblem(settings.keyerPort));
    } else {
        serialOpen(keyerComPort(), 1200, 8, "K", 1, "H");
        if (!serialPort.portOpen) showKeyPortHint(keyPortProblem(keyerComPort()));
    }
    clearWindow();
    gotoXY(1, 1);
}

void endRun(KeyerRun& run) {
    const int unfinishedTiming = run.timingActive ? readSeconds() - run.startSecond : 0;
    addPracticeSeconds(unfinishedTiming);
    recordKeyerRun(unfinishedTiming);
    run.timingActive = false;
    discardOneKey();
    serialClose();
    hideMouse();
    noSound();
}

// One sample; returns false when the run ends.
bool sample(KeyerRun& run) {
    const bool down = run.paddles ? samplePaddles(run) : sampleKey();
    std::int32_t now = readHundredths();
    if (run.paddles && down) run.lastEdge = now;
    std::int32_t gap = now - run.lastEdge;

    if (gap > wordGap(run) && run.codeString.empty() && !run.wordSpaceDone) {
        emitWordSpace(run);
    }
    if (qsoReplyDue(run, gap)) {
        makeQsoReply();
        run.wordSpaceDone = true;
        run.codeString.clear();
        now = 0;
        gap = 0;
    }
    if (gap > letterGap(run) && !run.codeString.empty()) {
        showCharacter(run);
        run.wordSpaceDone = false;
        run.codeString.clear();
        run.lastEdge = now;
    }
    if (!run.paddles) followStraightKey(run, down, now);
    return !keyAvailable() && !keyerStop;
}

}  // namespace

KeyElement classifyElement(int d) {
    if (d >= settings.keyerDotMin && d <= settings.keyerDotMax) return KeyElement::dot;
    if (d >= settings.keyerDashMin && d <= settings.keyerDashMax) return KeyElement::dash;
    if (d < 1) return KeyElement::ignored;
    return KeyElement::invalid;
}

void runKeyerDecoding() {
    KeyerRun run;
    startRun(run);
    while (sample(run)) delayMs(sampleMs);
    endRun(run);
}
