/*
 * Carries the six timing windows between the settings and the receiver's form.
 */
#include "keyer/keyer_windows.h"

#include "base/settings.h"

KeyerWindows keyerWindowsOf(const Settings& s) {
    // Positional, so the values must keep the order of KeyerWindows' members.
    return {s.keyerDotMin,  s.keyerDotMax,    s.keyerDashMin,
            s.keyerDashMax, s.keyerLetterGap, s.keyerWordGap};
}

void setKeyerWindows(Settings& s, const KeyerWindows& w) {
    s.keyerDotMin = w.dotMin;
    s.keyerDotMax = w.dotMax;
    s.keyerDashMin = w.dashMin;
    s.keyerDashMax = w.dashMax;
    s.keyerLetterGap = w.letterGap;
    s.keyerWordGap = w.wordGap;
}
