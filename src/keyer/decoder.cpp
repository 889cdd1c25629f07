#include "keyer/decoder.h"

#include <algorithm>
#include <cstdint>

#include "base/program_state.h"
#include "base/screen_frame.h"
#include "base/setting_text.h"
#include "base/settings.h"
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
constexpr int timingSignalHz = 3200;
constexpr int timingSignalMs = 40;
constexpr int comPortForDamagedSetting = 2;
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
};

// The time of day to the hundredth, in milliseconds.
std::int64_t readMs() {
    return std::int64_t{hundredthsSinceMidnight(timeOfDay())} * 10;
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

// COM1..COM4 by number; anything but the two printer ports that is not a COM port is COM2.
int keyerComPort() {
    const int port = settings.keyerPort;
    return port >= 1 && port <= comPortCount ? port : comPortForDamagedSetting;
}

bool printerPortKey() {
    return settings.keyerPort == lpt1KeyerPort || settings.keyerPort == lpt2KeyerPort;
}

bool portKeyDown() {
    if (settings.keyerPort == lpt1KeyerPort) return !(portIn(lpt1Status) & lptStatusAck);
    if (settings.keyerPort == lpt2KeyerPort) return !(portIn(lpt2Status) & lptStatusAck);
    return serialPort.portOpen && serialDsr() != 0;
}

// Polls the mouse (left button = key, middle button = stop) and the port.
bool sampleKey() {
    showMousePointer();
    const MouseState mouse = mouseState();
    hideMouse();
    keyerStop = (mouse.buttons & mouseMiddleButton) != 0;
    const bool mouseKey = (mouse.buttons & mouseLeftButton) != 0;
    return portKeyDown() || mouseKey;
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

void followKey(KeyerRun& run, bool down) {
    if (down == run.toneOn) return;
    run.toneOn = down;
    sideTone(down ? settings.toneHz : silentToneHz);
}

void show(KeyerRun& run, const Reception& reception) {
    if (reception.wordSpace) showWordSpace(run);
    if (reception.character) showCharacter(run, *reception.character);
    if (reception.windowsChanged) {
        setKeyerWindows(settings, run.receiver.windows);
        refreshKeyerStatus();
        gotoXY(run.textCol, run.textRow);
    }
}

bool qsoReplyDue(const KeyerRun& run, std::int64_t now) {
    return receiverIdleMs(run.receiver, now) > qsoReplyPauseMs && settings.keyerQsoMode &&
           receivedText.size() > 2;
}

void startRun(KeyerRun& run) {
    run = KeyerRun{};
    run.receiver = startReceiver(keyerWindowsOf(settings), settings.keyerAutoSpeed);
    resetPositions(run);
    if (printerPortKey()) {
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
    const bool down = sampleKey();
    const std::int64_t now = readMs();
    if (qsoReplyDue(run, now)) {
        makeQsoReply();
    } else {
        show(run, receiveKey(run.receiver, down, now));
        followKey(run, down);
    }
    return !keyAvailable() && !keyerStop;
}

}  // namespace

void runKeyerDecoding() {
    KeyerRun run;
    startRun(run);
    while (sample(run)) delayMs(sampleMs);
    endRun(run);
}
