/*
 * Changes the sending settings from function keys and keeps the status line and the dot unit in
 * step with them. applyFunctionKey() first looks for the key in settingSteps, whose rows move a
 * number towards a bound. F9, Alt-F9 and F10, which toggle or cycle, are handled after it and only
 * in the full scope.
 */
#include "base/function_keys.h"

#include <cstdint>

#include "base/screen_frame.h"
#include "base/settings.h"
#include "platform/keyboard.h"

namespace {

// The sign of step tells which side bound lies on, so a falling step needs the minimum and a
// rising one the maximum.
struct SettingStep {
    int scanCode;
    std::int16_t Settings::*field;
    int step;
    int bound;  // the value is changed first, then set to the bound if it passed it
    FunctionKeyScope scope;
};

constexpr SettingStep settingSteps[] = {
    {scanF1, &Settings::speedCpm, -5, minSpeedCpm, FunctionKeyScope::speedToneSpace},
    {scanF2, &Settings::speedCpm, +5, maxSpeedCpm, FunctionKeyScope::speedToneSpace},
    {scanAltF1, &Settings::speedStep, -5, minSpeedStep, FunctionKeyScope::all},
    {scanAltF2, &Settings::speedStep, +5, maxSpeedStep, FunctionKeyScope::all},
    {scanF3, &Settings::toneHz, -10, minToneHz, FunctionKeyScope::speedToneSpace},
    {scanF4, &Settings::toneHz, +10, maxToneHz, FunctionKeyScope::speedToneSpace},
    {scanF5, &Settings::letterSpace, -1, minLetterSpaceKeys, FunctionKeyScope::speedToneSpace},
    {scanF6, &Settings::letterSpace, +1, maxLetterSpace, FunctionKeyScope::speedToneSpace},
    {scanF7, &Settings::groupCharCount, -5, minGroupCharCount, FunctionKeyScope::all},
    {scanF8, &Settings::groupCharCount, +5, maxGroupCharCount, FunctionKeyScope::all},
};

// Asking for all accepts each row, while speedToneSpace accepts only rows marked so; Alt-F1 and F7
// are then refused.
bool inScope(FunctionKeyScope keyScope, FunctionKeyScope asked) {
    return asked == FunctionKeyScope::all || keyScope == asked;
}

void applyStep(const SettingStep& s) {
    std::int16_t& value = settings.*s.field;
    // Reckoned in int and stored only once held to the bound. With a step of -5 and a bound of 20,
    // 23 goes to 18 and is set to 20.
    int next = value + s.step;
    if (s.step < 0 && next < s.bound) next = s.bound;
    if (s.step > 0 && next > s.bound) next = s.bound;
    value = static_cast<std::int16_t>(next);
}

// The number moves on only while digit groups are on; past the maximum it starts again at the
// minimum.
void cycleDigitGroupLimit() {
    if (settings.digitGroups) ++settings.digitGroupLimit;
    if (settings.digitGroupLimit > maxDigitGroupLimit)
        settings.digitGroupLimit = minDigitGroupLimit;
}

}  // namespace

bool applyFunctionKey(int scanCode, FunctionKeyScope scope) {
    for (const SettingStep& s : settingSteps) {
        if (s.scanCode != scanCode || !inScope(s.scope, scope)) continue;
        applyStep(s);
        refreshStatusLine();
        // The dot unit is derived from the speed, so without this the sending would keep its old
        // pace.
        if (s.field == &Settings::speedCpm) recomputeDotUnit();
        // Also true when the value already stood at its bound: the key was taken, though nothing
        // changed.
        return true;
    }
    if (scope != FunctionKeyScope::all) return false;
    switch (scanCode) {
        case scanF9:
            settings.digitGroups = !settings.digitGroups;
            break;
        case scanAltF9:
            cycleDigitGroupLimit();
            break;
        case scanF10:
            settings.fiveGroups = !settings.fiveGroups;
            break;
        default:
            return false;
    }
    refreshStatusLine();
    return true;
}
