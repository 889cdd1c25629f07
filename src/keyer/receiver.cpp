#include "keyer/receiver.h"

#include "morse/morse_table.h"

// A look at the key first takes the key's edge, if the contact has settled, then ends what
// the pause has ended:
//
//   the contact steady in a new state for bounceMs -> an edge, at the time it first moved:
//     press   -> the period starts; the gap before it is reported
//     release -> the period becomes . - * or is ignored; the pause starts
//   pause > word window, nothing waiting, a character since the last word space -> word space
//   pause > letter window, a pattern waiting -> the character; the pause counts on from here
//
// So the word space counts from the end of the character. While the contact has moved and
// not settled, the pause counts only up to the moment it moved.

namespace {

constexpr int msPerHundredth = 10;
constexpr std::int64_t bounceMs = 4;  // a key's contact bounces for 1 to 3 ms

// The receiver's clock read in hundredths: periods are told by the difference of two
// readings, as by a clock of hundredths.
int hundredths(std::int64_t ms) {
    const std::int64_t h = ms >= 0 ? ms / msPerHundredth : -((-ms + 9) / msPerHundredth);
    return static_cast<int>(h);
}

int hundredthsBetween(std::int64_t from, std::int64_t to) {
    return hundredths(to) - hundredths(from);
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

// The character's elements by the windows as they are now.
ReceivedPattern readAgain(const Receiver& rx) {
    ReceivedPattern pattern;
    for (int h : rx.marks) {
        const KeyElement element = classifyElement(rx.windows, h);
        if (element != KeyElement::ignored) pattern.append(symbolOf(element));
    }
    return pattern;
}

void endCharacter(Receiver& rx, std::int64_t now, Reception& r) {
    const ReceivedPattern pattern = readAgain(rx);
    r.character = ReceivedCharacter{static_cast<char>(decodePattern(pattern)), pattern,
                                    pattern.str() != rx.pattern.str()};
    rx.pattern.clear();
    rx.marks.clear();
    rx.wordEnded = false;
    rx.lastEdge = now;
}

void endPauses(Receiver& rx, std::int64_t until, Reception& r) {
    if (rx.keyDown) return;
    const int pause = hundredthsBetween(rx.lastEdge, until);
    if (pause > rx.windows.wordGap && rx.pattern.empty() && !rx.wordEnded) {
        r.wordSpace = true;
        rx.wordEnded = true;
    }
    if (pause > rx.windows.letterGap && !rx.pattern.empty()) endCharacter(rx, until, r);
}

KeySpace spaceBefore(const Receiver& rx) {
    if (!rx.pattern.empty()) return KeySpace::element;
    return rx.wordEnded ? KeySpace::word : KeySpace::letter;
}

void pressed(Receiver& rx, std::int64_t at, Reception& r) {
    rx.keyDown = true;
    rx.downStart = at;
    rx.lastEdge = at;
    if (rx.lastRelease < 0) return;
    const auto gap = static_cast<int>(at - rx.lastRelease);
    r.gap = KeyGap{gap, spaceBefore(rx)};
    recordGap(rx.stats, gap, rx.pattern.empty());
}

void released(Receiver& rx, std::int64_t at, Reception& r) {
    rx.keyDown = false;
    rx.lastEdge = at;
    rx.lastRelease = at;
    const auto duration = static_cast<int>(at - rx.downStart);
    const int reading = hundredthsBetween(rx.downStart, at);
    const KeyElement element = classifyElement(rx.windows, reading);
    r.mark = KeyMark{duration, element};
    if (element == KeyElement::ignored) return;
    rx.pattern.append(symbolOf(element));
    rx.marks.push_back(reading);
    recordMark(rx.stats, duration);
    r.windowsChanged = rx.autoSpeed && adaptKeyerTiming(rx.stats, rx.windows);
}

// The contact as it was up to now: an edge once it has stayed in a new state for bounceMs,
// forgotten once it has stayed back where the key is as long.
void settle(Receiver& rx, std::int64_t now, Reception& r) {
    if (rx.leftSince < 0 || now - rx.contactSince < bounceMs) return;
    const std::int64_t at = rx.leftSince;
    rx.leftSince = -1;
    if (rx.contactDown == rx.keyDown) return;
    endPauses(rx, at, r);
    if (rx.contactDown) {
        pressed(rx, at, r);
    } else {
        released(rx, at, r);
    }
}

void follow(Receiver& rx, bool down, std::int64_t now) {
    if (down == rx.contactDown) return;
    rx.contactDown = down;
    rx.contactSince = now;
    if (down != rx.keyDown && rx.leftSince < 0) rx.leftSince = now;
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
    settle(rx, ms, r);
    follow(rx, down, ms);
    if (rx.keyDown) rx.lastEdge = ms;
    endPauses(rx, rx.leftSince >= 0 ? rx.leftSince : ms, r);
    return r;
}

// The first millisecond whose hundredth lies more than gap hundredths after the one of from.
std::int64_t pauseEndMs(std::int64_t from, int gap) {
    return (std::int64_t{hundredths(from)} + gap + 1) * msPerHundredth;
}

std::int64_t receiverDueMs(const Receiver& rx) {
    if (rx.leftSince >= 0) return rx.contactSince + bounceMs;
    if (rx.keyDown) return -1;
    if (!rx.pattern.empty()) return pauseEndMs(rx.lastEdge, rx.windows.letterGap);
    if (!rx.wordEnded) return pauseEndMs(rx.lastEdge, rx.windows.wordGap);
    return -1;
}

std::int64_t receiverIdleMs(const Receiver& rx, std::int64_t ms) {
    if (!rx.pattern.empty() || !rx.wordEnded || rx.keyDown) return 0;
    return ms - rx.lastEdge;
}
