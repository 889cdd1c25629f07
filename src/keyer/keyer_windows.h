// The six keyer windows and how a key-down period is told by them.
#pragma once

#include <cstdint>

// Hundredths of a second, as the keyer menu shows them and the parameter file keeps them: a
// key-down period from dotMin to dotMax is a dot, from dashMin to dashMax a dash; a pause of
// more than letterGap after the last release ends the character, and one of more than
// wordGap after that the word.
struct KeyerWindows {
    std::int16_t dotMin;
    std::int16_t dotMax;
    std::int16_t dashMin;
    std::int16_t dashMax;
    std::int16_t letterGap;
    std::int16_t wordGap;
    bool operator==(const KeyerWindows&) const = default;
};

enum class KeyElement { dot, dash, invalid, ignored };

// A period in no window is invalid, unless it is too short for the clock to time.
inline KeyElement classifyElement(const KeyerWindows& w, int hundredths) {
    if (hundredths >= w.dotMin && hundredths <= w.dotMax) return KeyElement::dot;
    if (hundredths >= w.dashMin && hundredths <= w.dashMax) return KeyElement::dash;
    if (hundredths < 1) return KeyElement::ignored;
    return KeyElement::invalid;
}

struct Settings;
KeyerWindows keyerWindowsOf(const Settings& settings);
// The windows are kept in the settings: the status line shows them, the parameter file saves them.
void setKeyerWindows(Settings& settings, const KeyerWindows& windows);
