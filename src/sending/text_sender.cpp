#include "sending/text_sender.h"

#include <cstdint>
#include <string>

#include "band/band_conditions.h"
#include "base/function_keys.h"
#include "base/program_state.h"
#include "base/screen_frame.h"
#include "base/settings.h"
#include "morse/keying.h"
#include "morse/morse_table.h"
#include "morse/sending_speed.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/nearest.h"
#include "platform/random.h"
#include "platform/text_console.h"
#include "progress/history.h"
#include "sending/print_save_repeat.h"

namespace {

constexpr int spaceCode = ' ';

// The ramp spreads its steps so that the top speed is reached about ten characters before
// the end; a text of up to fifteen characters gets the whole step at once.
constexpr int rampFreeChars = 10;
constexpr int shortestRampedText = 15;

// Bad keying: every element between 76 and 125 percent of its nominal length.
constexpr int badWeightLowest = 76;
constexpr int badWeightSpread = 50;

constexpr int speedKeyStep = 5;  // F1/F2

constexpr int pauseColumn = 32, pauseRow = 22;
const char* const pauseText = "--- P A U S E ---";
const std::string pauseBlank(17, ' ');

constexpr int reportColumn = 6, reportRow = 22, promptRow = 23;
const char* const hiddenPrompt = "Press any key!";
const char* const openPrompt = "Press any key or press \"O\" for other options";

struct SenderState {
    std::int32_t startSeconds = 0;
    int savedSpeed = 0;
    int stepInterval = 0;
    int stepCounter = 0;
    int stepsDone = 0;
    std::string shownLine;
};

// Set while a typed copy is sent.
TypedKeyReceiver typingReceiver = nullptr;
std::string keyedText;

std::int32_t secondsNow() {
    return secondsSinceMidnight(timeOfDay());
}

bool escRead() {
    return lastKey == keyEsc;
}

int textLength() {
    int total = 0;
    for (int line = 1; line <= textBufferLines; ++line)
        total += static_cast<int>(textBuffer[line].size());
    return total;
}

void setUpRamp(SenderState& s) {
    s.savedSpeed = settings.speedCpm;
    const int total = textLength();
    if (total > shortestRampedText && settings.speedStep > 0) {
        s.stepInterval = nearest(double(total - rampFreeChars) / settings.speedStep);
    }
    if (s.stepInterval == 0 && settings.speedStep > 0) {
        settings.speedCpm = static_cast<std::int16_t>(settings.speedCpm + settings.speedStep);
        recomputeDotUnit();
    }
}

void advanceRamp(SenderState& s) {
    ++s.stepCounter;
    if (s.stepCounter != s.stepInterval || s.stepsDone == settings.speedStep) return;
    ++s.stepsDone;
    setDotUnitFor(settings.speedCpm + s.stepsDone);
    s.stepCounter = 0;
}

// F1..F6 while sending. The saved speed moves by the key's own step, so that the speed
// restored at the end keeps the change, and stays within the speeds the keys allow. A speed
// raised beyond the top by a short text's whole step falls back to the bound; the saved speed
// still moves by five.
void applySendingKey(SenderState& s, int scanCode) {
    if (!applyFunctionKey(scanCode, FunctionKeyScope::speedToneSpace)) return;
    if (scanCode == scanF1) s.savedSpeed -= speedKeyStep;
    if (scanCode == scanF2) s.savedSpeed += speedKeyStep;
    if (s.savedSpeed < minSpeedCpm) s.savedSpeed = minSpeedCpm;
    if (s.savedSpeed > maxSpeedCpm) s.savedSpeed = maxSpeedCpm;
}

int readWholeKey() {
    const int key = readKey();
    return key == keyExtended ? readKey() : key;
}

// Any key that is not a pause or a function key ends the sending after the character it
// came before, which is still keyed: the positions stop at the next one.
void stopAfterThisCharacter() {
    lastKey = keyEsc;
}

// The pause does not count: the start time moves on by the time it lasted.
void pause(SenderState& s) {
    const std::int32_t elapsedSoFar = secondsNow() - s.startSeconds;
    setTextColor(settings.textColor + blinkColor);
    writeAt(pauseColumn, pauseRow, pauseText);
    lastKey = readWholeKey();  // Esc ends the sending after this character
    writeAt(pauseColumn, pauseRow, pauseBlank);
    setTextColor(settings.textColor);
    s.startSeconds = secondsNow() - elapsedSoFar;
}

// Passes the typed keys on; false when Esc came, which is no part of the copy.
bool passTypedKeys() {
    while (keyAvailable()) {
        const KeyPress key = readKeyPress();
        if (!key.extended && key.code == keyEsc) return false;
        typingReceiver(key);
    }
    return true;
}

void lookAtKeyboard(SenderState& s) {
    // A click stops a copy sheet like Esc; in a contact the left button is the student's key.
    if (!qsoSending) mouseClickAsEsc();
    if (escRead()) return;
    if (typingReceiver != nullptr) {
        if (!passTypedKeys()) stopAfterThisCharacter();
        return;
    }
    if (!keyAvailable()) return;
    const int key = readKey();
    if (hiddenText) {
        if (key == keyExtended) readKey();
        stopAfterThisCharacter();
    } else if (key == keySpace) {
        pause(s);
    } else if (key == keyExtended) {
        applySendingKey(s, readKey());
    } else {
        stopAfterThisCharacter();
    }
}

void keyElement(char element) {
    std::int16_t& weight = element == '-' ? settings.dashWeight : settings.dotWeight;
    const std::int16_t nominal = weight;
    if (settings.badKeying)
        weight = static_cast<std::int16_t>(badWeightLowest + randomInt(badWeightSpread));
    if (element == '-') {
        keyDash();
    } else {
        keyDot();
    }
    weight = nominal;
}

void handlePosition(SenderState& s, unsigned char character) {
    advanceRamp(s);
    const int c = sendableCode(character);
    if (c == spaceCode) {
        const bool inWordGap = !s.shownLine.empty() && s.shownLine.back() == ' ';
        s.shownLine.push_back(' ');
        if (!inWordGap) wordGap();
    } else {
        lookAtKeyboard(s);
        for (char element : lookupCode(c)) keyElement(element);
        letterGap();
        ++sentChars;
        s.shownLine.push_back(static_cast<char>(c));
    }
    if (typingReceiver != nullptr) keyedText.push_back(static_cast<char>(c));
    if (!hiddenText) writeAt(sendColumn, sendRow, s.shownLine);
}

void sendLines(SenderState& s) {
    int line = 0;
    do {
        if (line >= 1 && line <= textBufferLines - 1) wordGap();
        ++line;
        ++sendRow;
        s.shownLine.clear();
        while (line <= textBufferLines && textBuffer[line].empty()) ++line;
        if (line > textBufferLines) break;
        for (char character : textBuffer[line].str()) {
            if (escRead()) break;
            handlePosition(s, static_cast<unsigned char>(character));
        }
    } while (!escRead() && line <= textBufferLines - 1);
}

void writeSpeedReport(int elapsed) {
    const SendingSpeed speed = sendingSpeed(sentChars, elapsed);
    gotoXY(reportColumn, reportRow);
    writeLine(std::to_string(sentChars) + " characters in " + std::to_string(elapsed) +
              " seconds, this is speed " + std::to_string(speed.cpm) + " = " +
              std::to_string(speed.wpm) + " WPM");
}

void restoreSpeed(const SenderState& s) {
    if (settings.speedStep != 0) settings.speedCpm = static_cast<std::int16_t>(s.savedSpeed);
    recomputeDotUnit();
}

int closeTypedCopySending(const SenderState& s, std::int32_t elapsed) {
    const bool stopped = escRead();
    sendEndSignal();
    endBand();
    if (!passTypedKeys() || stopped) lastKey = keyEsc;
    restoreSpeed(s);
    return static_cast<int>(elapsed);
}

// The seconds of the sending, which the practice time has been given.
int closeSending(const SenderState& s) {
    std::int32_t elapsed = secondsNow() - s.startSeconds;
    if (elapsed <= 0) elapsed = 1;  // also across midnight
    settings.practiceSeconds = static_cast<std::int16_t>(settings.practiceSeconds + elapsed);
    if (typingReceiver != nullptr) return closeTypedCopySending(s, elapsed);
    recordSentText(sentChars, static_cast<int>(elapsed));
    if (!qsoSending) sendEndSignal();
    endBand();
    discardWaitingKeys();
    lastKey = 'y';
    restoreSpeed(s);
    if (qsoSending) return static_cast<int>(elapsed);

    writeSpeedReport(static_cast<int>(elapsed));
    writeAt(reportColumn, promptRow, hiddenText ? hiddenPrompt : openPrompt);
    const int answer = readKey();
    if (answer == keyExtended) readKey();
    if (!hiddenText && upperCase(answer) == 'O') afterTextOptions();
    discardWaitingKeys();
    lastKey = 'y';
    return static_cast<int>(elapsed);
}

}  // namespace

void sendText() {
    SenderState s;
    beginBand();
    setUpRamp(s);
    s.startSeconds = secondsNow();
    sendLines(s);
    closeSending(s);
}

TypedCopySending sendForTypedCopy(TypedKeyReceiver receiver) {
    typingReceiver = receiver;
    keyedText.clear();
    const bool shown = hiddenText;
    hiddenText = true;
    SenderState s;
    beginBand();
    setUpRamp(s);
    s.startSeconds = secondsNow();
    sendLines(s);
    TypedCopySending sending;
    sending.seconds = closeSending(s);
    sending.keyed = keyedText;
    typingReceiver = nullptr;
    hiddenText = shown;
    return sending;
}
