#include "keyer/key_input.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "base/exercise_settings.h"
#include "base/program_state.h"
#include "base/screen_frame.h"
#include "base/settings.h"
#include "keyer/key_lines.h"
#include "keyer/keyer_screen.h"
#include "keyer/serial_port.h"
#include "morse/keying.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/ports.h"
#include "platform/sound.h"

// With paddles the iambic keyer stands between the paddles and the receiver: its elements are
// the key-down periods, read by fixed windows at the keyer's speed: a dot is shorter than two
// units, and a character ends two units after the last element, a word five.

namespace {

constexpr int paddleLetterGapUnits = 2;
constexpr int paddleWordGapUnits = 5;  // from the last element, so 3 after the letter's end
constexpr int usPerMs = 1000;
constexpr int msPerHundredth = 10;
constexpr std::int64_t clockJumpMs = 1000;
constexpr int sampleMs = 1;
// The longest wait between two samples of a key at rest: a clock set or midnight cannot
// leave the receiver waiting for a time that will not come.
constexpr std::int64_t longestWaitMs = 1000;
// While a serial line has not yet shown that its changes wake the wait: a driver that misses
// them makes the first press at most this late, once, before the key is sampled instead.
constexpr std::int64_t unprovenWaitMs = 5;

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

void openKeyPort() {
    if (printerKeyPort()) {
        showKeyPortHint(keyPortProblem(settings.keyerPort));
    } else {
        serialOpen(keyerComPort(), 1200, 8, "K", 1, "H");
        if (!serialPort.portOpen) showKeyPortHint(keyPortProblem(keyerComPort()));
    }
}

// The straight key: the dot line of the port or the left button; the middle button stops.
// The side tone follows the key as sampled.
void sampleStraightKey(KeyInput& input, std::int64_t now,
                       const std::function<void(const Reception&)>& read) {
    const KeyLines lines = sampleKeyLines(false);
    keyerStop = lines.stop;
    read(receiveKey(input.receiver, lines.dot, now));
    if (lines.dot == input.toneOn) return;
    input.toneOn = lines.dot;
    sideTone(lines.dot ? settings.toneHz : silentToneHz);
}

// The paddles through the keyer: the side tone follows its elements, and the receiver reads
// each edge at its own time. The keyer's clock is moved onto the receiver's by one offset,
// taken at the first sample and again whenever the receiver's clock jumps (midnight, a clock
// set), so that an element keeps its exact length instead of the hundredth steps of the
// receiver's clock.
void samplePaddles(KeyInput& input, std::int64_t now,
                   const std::function<void(const Reception&)>& read) {
    const KeyLines lines = sampleKeyLines(true);
    keyerStop = lines.stop;
    input.edges.clear();
    const std::int64_t keyerNowUs = monotonicMicroseconds();
    stepIambicKeyer(input.keyer, {lines.dot, lines.dash}, keyerNowUs, input.edges);
    const auto receiverMs = [&](std::int64_t us) { return (us + input.clockOffsetUs) / usPerMs; };
    if (!input.clockOffsetSet || std::abs(receiverMs(keyerNowUs) - now) > clockJumpMs) {
        input.clockOffsetUs = now * usPerMs - keyerNowUs;
        input.clockOffsetSet = true;
    }
    for (const KeyerEdge& edge : input.edges) {
        sideTone(edge.down ? settings.toneHz : silentToneHz);
        read(receiveKey(input.receiver, edge.down, receiverMs(edge.timeUs)));
    }
    read(receiveKey(input.receiver, iambicKeyDown(input.keyer), receiverMs(keyerNowUs)));
}

// Only a key at rest on a port that wakes the wait may go unsampled.
bool keyAtWork(const KeyInput& input) {
    // The printer port has no wake-up for a press; one without a device leaves the mouse.
    if (printerKeyPort() && keyPortProblem(settings.keyerPort).empty()) return true;
    if (serialPort.portOpen && keyLineWake() == KeyLineWake::none) return true;
    const Receiver& rx = input.receiver;
    if (input.toneOn || rx.keyDown || rx.contactDown || rx.leftSince >= 0) return true;
    return input.paddles && input.keyer.phase != KeyerPhase::idle;
}

std::int64_t earlierDue(std::int64_t a, std::int64_t b) {
    if (a < 0) return b;
    if (b < 0) return a;
    return std::min(a, b);
}

}  // namespace

KeyInput startKeyInput() {
    KeyInput input;
    input.paddles = exerciseSettings.keyType != keyTypeStraight;
    input.receiver = input.paddles
                         ? startReceiver(paddleWindows(), false)
                         : startReceiver(keyerWindowsOf(settings), settings.keyerAutoSpeed);
    input.keyer =
        makeIambicKeyer(exerciseSettings.keyType == keyTypeIambicA ? IambicMode::a : IambicMode::b,
                        std::int64_t{settings.dotUnit} * usPerMs);
    openKeyPort();
    return input;
}

void stopKeyInput() {
    serialClose();
    hideMouse();
    noSound();
}

std::int64_t keyInputMs() {
    return millisecondsSinceMidnight(timeOfDay());
}

void sampleKeyInput(KeyInput& input, std::int64_t now,
                    const std::function<void(const Reception&)>& read) {
    if (input.paddles)
        samplePaddles(input, now, read);
    else
        sampleStraightKey(input, now, read);
}

// How long a key at rest may go unsampled.
std::int64_t longestRest() {
    return serialPort.portOpen && keyLineWake() == KeyLineWake::unproven ? unprovenWaitMs
                                                                         : longestWaitMs;
}

void waitForKeyInput(const KeyInput& input, std::int64_t now, std::int64_t dueMs) {
    const std::int64_t due = earlierDue(receiverDueMs(input.receiver), dueMs);
    const std::int64_t waitMs = due < 0 ? longestRest() : std::min(due - now, longestRest());
    if (keyAtWork(input) || waitMs <= sampleMs) {
        delayMs(sampleMs);
    } else {
        waitForInput(static_cast<int>(waitMs));
    }
}
