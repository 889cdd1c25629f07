#include "keyer/decoder.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "base/exercise_settings.h"
#include "base/program_state.h"
#include "base/screen_frame.h"
#include "base/setting_text.h"
#include "base/settings.h"
#include "keyer/fist_figures.h"
#include "keyer/fist_report.h"
#include "keyer/iambic_keyer.h"
#include "keyer/key_lines.h"
#include "keyer/keyer_screen.h"
#include "keyer/receiver.h"
#include "keyer/serial_port.h"
#include "morse/keying.h"
#include "morse/morse_table.h"
#include "morse/sending_speed.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/models/pc_serial_registers.h"
#include "platform/mouse.h"
#include "platform/ports.h"
#include "platform/sound.h"
#include "platform/text_console.h"
#include "progress/history.h"
#include "qso/qso_generator.h"

// The key is sampled every millisecond (the 1 ms delay that ends a sample paces it) and the
// receiver reads it; the screen keys the side tone, shows what was read, times KA..AR (or SK),
// and after a pause of 5 s in QSO mode, when over 2 characters came, lets the partner station
// answer. A key in the keyboard buffer or the middle button ends the run.
//
// With paddles the iambic keyer stands between the paddles and the receiver: its elements are
// the key-down periods, read by fixed windows at the keyer's speed: a dot is shorter than two
// units, and a character ends two units after the last element, a word five.

namespace {

constexpr int sampleMs = 1;
constexpr std::int64_t qsoReplyPauseMs = 5000;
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

struct KeyerRun {
    Receiver receiver;
    bool toneOn = false;
    bool timingActive = false;
    std::int32_t startSecond = 0;
    int charCount = 0;
    int wrongCount = 0;
    int codeCol = 1, codeRow = 1, textCol = 1, textRow = 1;
    bool paddles = false;
    IambicKeyer keyer;
    std::vector<KeyerEdge> edges;  // the keyer's edges of one sample
    FistRecord fist;               // everything keyed, for the fist report
};

// The receiver's clock: the time of day to the hundredth, in milliseconds.
std::int64_t readMs() {
    return std::int64_t{hundredthsSinceMidnight(timeOfDay())} * msPerHundredth;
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

int paddleGapHundredths(int units) {
    return units * settings.dotUnit / msPerHundredth;
}

KeyerWindows paddleWindows() {
    const int twoUnits = paddleGapHundredths(paddleLetterGapUnits);
    return KeyerWindows{
        0,
        static_cast<std::int16_t>(twoUnits - 1),
        static_cast<std::int16_t>(twoUnits),
        std::numeric_limits<std::int16_t>::max(),
        static_cast<std::int16_t>(twoUnits),
        static_cast<std::int16_t>(paddleGapHundredths(paddleWordGapUnits - paddleLetterGapUnits))};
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

void showCharacter(KeyerRun& run, const ReceivedCharacter& received) {
    const char ch = received.decoded;
    writeAt(run.textCol, run.textRow, std::string(1, ch));
    receivedText.append(ch);
    if (receivedText.size() > receivedTextLimit) receivedText.clear();

    if (settings.keyerDoubleScreen) {
        showPattern(run, received.pattern);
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

void show(KeyerRun& run, const Reception& reception) {
    recordReception(run.fist, reception);
    if (reception.wordSpace) showWordSpace(run);
    if (reception.character) showCharacter(run, *reception.character);
    if (reception.windowsChanged) {
        setKeyerWindows(settings, run.receiver.windows);
        refreshKeyerStatus();
        gotoXY(run.textCol, run.textRow);
    }
}

// The straight key: the dot line of the port or the left button; the middle button stops.
// The side tone follows the key as sampled.
void sampleStraightKey(KeyerRun& run, std::int64_t now) {
    const KeyLines lines = sampleKeyLines(false);
    keyerStop = lines.stop;
    show(run, receiveKey(run.receiver, lines.dot, now));
    if (lines.dot == run.toneOn) return;
    run.toneOn = lines.dot;
    sideTone(lines.dot ? settings.toneHz : silentToneHz);
}

// The paddles through the keyer: the side tone follows its elements, and the receiver reads
// each edge at its own time, placed on the receiver's clock as long before now as it came
// before the keyer's now.
void samplePaddles(KeyerRun& run, std::int64_t now) {
    const KeyLines lines = sampleKeyLines(true);
    keyerStop = lines.stop;
    run.edges.clear();
    const std::int64_t keyerNowUs = monotonicMicroseconds();
    stepIambicKeyer(run.keyer, {lines.dot, lines.dash}, keyerNowUs, run.edges);
    for (const KeyerEdge& edge : run.edges) {
        sideTone(edge.down ? settings.toneHz : silentToneHz);
        const std::int64_t at = now - (keyerNowUs - edge.timeUs) / usPerMs;
        show(run, receiveKey(run.receiver, edge.down, at));
    }
    show(run, receiveKey(run.receiver, iambicKeyDown(run.keyer), now));
}

bool qsoReplyDue(const KeyerRun& run, std::int64_t now) {
    return receiverIdleMs(run.receiver, now) > qsoReplyPauseMs && settings.keyerQsoMode &&
           receivedText.size() > 2;
}

void startRun(KeyerRun& run) {
    run = KeyerRun{};
    resetPositions(run);
    run.paddles = exerciseSettings.keyType != keyTypeStraight;
    run.receiver = run.paddles ? startReceiver(paddleWindows(), false)
                               : startReceiver(keyerWindowsOf(settings), settings.keyerAutoSpeed);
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
    const std::int64_t now = readMs();
    if (qsoReplyDue(run, now)) {
        makeQsoReply();
    } else if (run.paddles) {
        samplePaddles(run, now);
    } else {
        sampleStraightKey(run, now);
    }
    return !keyAvailable() && !keyerStop;
}

}  // namespace

void runKeyerDecoding() {
    KeyerRun run;
    startRun(run);
    while (sample(run)) delayMs(sampleMs);
    endRun(run);
    fistReportAfterRun(run.fist);
}
