#include "keyer/receiver.h"

#include "morse/morse_table.h"

// A look at the key first ends what the pause has ended, then takes the key's edge:
//
//   pause > word window, nothing waiting, a character since the last word space -> word space
//   pause > letter window, a pattern waiting -> the character; the pause counts on from here
//   key down     -> the first sample starts the period; every sample restarts the pause
//   key released -> the period becomes . - * or is ignored; the pause starts
//
// So the word space counts from the end of the character.

namespace {

constexpr int msPerHundredth = 10;

std::int32_t hundredthsAt(std::int64_t ms) {
    return static_cast<std::int32_t>(ms / msPerHundredth);
}

char symbolOf(KeyElement element) {
    switch (element) {
        case KeyElement::dot:
            return '.';
        case KeyElement::dash:
            return '-';
        case KeyElement::invalid:
            return undecodedCharacter;
        case KeyElement::ignored:
            break;
    }
    return 0;
}

void endCharacter(Receiver& rx, std::int32_t now, Reception& r) {
    r.character = ReceivedCharacter{static_cast<char>(decodePattern(rx.pattern)), rx.pattern};
    rx.pattern.clear();
    rx.wordEnded = false;
    rx.lastEdge = now;
}

KeySpace spaceBefore(const Receiver& rx) {
    if (!rx.pattern.empty()) return KeySpace::element;
    return rx.wordEnded ? KeySpace::word : KeySpace::letter;
}

void pressed(Receiver& rx, std::int32_t now, Reception& r) {
    rx.lastEdge = now;
    if (rx.keyDown) return;
    rx.keyDown = true;
    rx.downStart = now;
    if (rx.lastRelease < 0) return;
    const int gap = now - rx.lastRelease;
    r.gap = KeyGap{gap * msPerHundredth, spaceBefore(rx)};
    // A press after a character ended: the pause is a letter or a word space.
    if (rx.pattern.empty()) recordPause(rx.stats, gap);
}

void released(Receiver& rx, std::int32_t now, Reception& r) {
    rx.keyDown = false;
    rx.lastEdge = now;
    rx.lastRelease = now;
    const int duration = now - rx.downStart;
    const KeyElement element = classifyElement(rx.windows, duration);
    r.mark = KeyMark{duration * msPerHundredth, element};
    if (element == KeyElement::ignored) return;
    rx.pattern.append(symbolOf(element));
    recordElement(rx.stats, duration);
    r.windowsChanged = rx.autoSpeed && adaptKeyerTiming(rx.stats, rx.windows);
}

}  // namespace

Receiver startReceiver(const KeyerWindows& windows, bool autoSpeed) {
    Receiver rx;
    rx.windows = windows;
    rx.autoSpeed = autoSpeed;
    return rx;
}

Reception receiveKey(Receiver& rx, bool down, std::int64_t ms) {
    Reception r;
    const std::int32_t now = hundredthsAt(ms);
    const std::int32_t gap = now - rx.lastEdge;
    if (gap > rx.windows.wordGap && rx.pattern.empty() && !rx.wordEnded) {
        r.wordSpace = true;
        rx.wordEnded = true;
    }
    if (gap > rx.windows.letterGap && !rx.pattern.empty()) endCharacter(rx, now, r);
    if (down) {
        pressed(rx, now, r);
    } else if (rx.keyDown) {
        released(rx, now, r);
    }
    return r;
}

std::int64_t receiverIdleMs(const Receiver& rx, std::int64_t ms) {
    if (!rx.pattern.empty() || !rx.wordEnded) return 0;
    return std::int64_t{hundredthsAt(ms) - rx.lastEdge} * msPerHundredth;
}
