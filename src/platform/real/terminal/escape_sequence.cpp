#include "platform/real/terminal/escape_sequence.h"

#include <vector>

namespace {

// ECMA-48: a control sequence is CSI ("Esc [") with parameter characters 0x30..0x3F and
// intermediate characters 0x20..0x2F up to one final character 0x40..0x7E. SS3 ("Esc O") is
// followed by one final character, with xterm's modifier digits in between.
constexpr char32_t csi = '[', ss3 = 'O';
constexpr char32_t sgrMouseMark = '<', x10Mouse = 'M';
constexpr char32_t sgrPress = 'M', sgrRelease = 'm';
constexpr std::size_t x10ReportLength = 5;  // "[M" and three coded bytes
constexpr int x10Offset = 32;

bool isParameterOrIntermediate(char32_t c) {
    return c >= 0x20 && c <= 0x3F;
}

// Button code bits of both encodings: the low two bits name the button (3: released, in X10),
// 32 marks a motion, 64 the wheel, 128 further buttons.
constexpr int buttonMask = 3, releasedCode = 3, motionBit = 32, wheelOrExtraBits = 64 | 128;
constexpr int buttonBits[] = {mouseLeftButton, mouseMiddleButton, mouseRightButton};

std::optional<ButtonReport> buttonReport(int code, bool pressed, int column, int row) {
    if (code < 0 || (code & (motionBit | wheelOrExtraBits))) return std::nullopt;
    const int button = code & buttonMask;
    // X10 does not say which button went up: all of them are up.
    const int buttons = button == releasedCode
                            ? mouseLeftButton | mouseMiddleButton | mouseRightButton
                            : buttonBits[button];
    return ButtonReport{buttons, pressed && button != releasedCode, column, row};
}

// "[<b;x;yM" (press) or "...m" (release), column and row counted from 1.
std::optional<ButtonReport> sgrReport(std::u32string_view tail) {
    std::vector<int> numbers(1, 0);
    for (char32_t c : tail.substr(2, tail.size() - 3)) {
        if (c == ';') {
            numbers.push_back(0);
        } else if (c >= '0' && c <= '9' && numbers.back() < 10000) {
            numbers.back() = numbers.back() * 10 + static_cast<int>(c - '0');
        } else {
            return std::nullopt;
        }
    }
    if (numbers.size() != 3 || numbers[1] < 1 || numbers[2] < 1) return std::nullopt;
    return buttonReport(numbers[0], tail.back() == sgrPress, numbers[1] - 1, numbers[2] - 1);
}

// "[M" and three characters: button, column and row, each offset by 32, cells from 1.
std::optional<ButtonReport> x10Report(std::u32string_view tail) {
    const auto coded = [&](std::size_t i) { return static_cast<int>(tail[i]) - x10Offset; };
    if (coded(3) < 1 || coded(4) < 1) return std::nullopt;
    return buttonReport(coded(2), true, coded(3) - 1, coded(4) - 1);
}

EscapeTail controlSequence(std::u32string_view tail) {
    if (tail.size() < 2) return {};
    if (tail[1] == x10Mouse) {
        if (tail.size() < x10ReportLength) return {};
        return {true, x10Report(tail)};
    }
    // The Linux console's F1..F5: "[[A" .. "[[E".
    if (tail[1] == csi) return {tail.size() >= 3, std::nullopt};
    const char32_t last = tail.back();
    if (isParameterOrIntermediate(last)) return {};
    // A final character ends the sequence; anything else breaks it off, taken with it.
    const bool isSgrMouse = tail[1] == sgrMouseMark && (last == sgrPress || last == sgrRelease);
    return {true, isSgrMouse ? sgrReport(tail) : std::nullopt};
}

EscapeTail singleShift(std::u32string_view tail) {
    if (tail.size() < 2) return {};
    const char32_t last = tail.back();
    const bool modifierDigit = (last >= '0' && last <= '9') || last == ';';
    return {!modifierDigit, std::nullopt};
}

}  // namespace

EscapeTail readEscapeTail(std::u32string_view tail) {
    if (tail.empty()) return {};
    if (tail.size() > longestEscapeTail) return {true, std::nullopt};
    if (tail[0] == csi) return controlSequence(tail);
    if (tail[0] == ss3) return singleShift(tail);
    // Alt with a key: Esc and the key's character.
    return {true, std::nullopt};
}
