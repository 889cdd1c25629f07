/*
 * Shows four band settings as a menu and changes them by key. A table of rows ties each setting's
 * screen line to the field that is written and the member that is read back; both the drawing and
 * the number keys go through it. A key reads the current choice afresh, works out the next value
 * and stores it with setBandSetting, so no copy of the settings is kept here.
 */
#include "setup/band_setup.h"

#include <algorithm>
#include <array>

#include "band/band_conditions.h"
#include "base/exercise_settings.h"
#include "base/menu.h"
#include "base/program_state.h"
#include "platform/text_console.h"
#include "setup/setup_screen.h"

namespace {

constexpr int textColumn = 6, valueColumn = 38;
constexpr int valueWidth = 8;
constexpr std::size_t setupRowWidth = 70;

// Key 1 steps the noise through these, from the cleanest band to the worst and back to off.
constexpr std::array<int, 8> noiseSteps = {noiseOff, 20, 10, 6, 3, 0, -3, -6};

// The steps fall after the first entry, so the first one below the present value is the next. A
// value set by + or - joins the series again: 8 goes to 6. At -6 or lower nothing is left and the
// noise goes off.
int nextNoiseStep(int noise) {
    if (noise == noiseOff) return noiseSteps[1];
    for (int step : noiseSteps)
        if (step != noiseOff && step < noise) return step;
    return noiseOff;
}

// Noise that is off stays off, because noiseOff is a marker and not a level to count from; key 1
// has to switch it on first.
int moveNoise(int noise, int by) {
    if (noise == noiseOff) return noise;
    return std::clamp(noise + by, lowestSnrDb, highestSnrDb);
}

std::string offOn(int value) {
    return value != 0 ? "on" : "off";
}

// Both member pointers of a row must name the same setting, or a key would store one value and
// step from another.
struct BandRow {
    int row;
    const char* label;
    int ExerciseSettings::*field;
    int BandChoice::*choice;
};

const BandRow bandRows[] = {
    {7, "1. noise (signal to noise)", &ExerciseSettings::bandNoise, &BandChoice::noise},
    {8, "2. fading (QSB)", &ExerciseSettings::bandFading, &BandChoice::fading},
    {9, "3. static crashes (QRN)", &ExerciseSettings::bandStatic, &BandChoice::staticCrashes},
    {10, "4. second station (QRM)", &ExerciseSettings::bandQrm, &BandChoice::secondStation},
};

std::string valueText(const BandRow& r, int value) {
    if (r.field == &ExerciseSettings::bandNoise) return noiseText(value);
    if (r.field == &ExerciseSettings::bandFading) return fadingText(value);
    return offOn(value);
}

// Fading counts up and wraps to 0 after fadingFast, which must therefore stay the highest value.
// The last two settings flip between 0 and 1 and expect nothing else.
int nextValue(const BandRow& r, int value) {
    if (r.field == &ExerciseSettings::bandNoise) return nextNoiseStep(value);
    if (r.field == &ExerciseSettings::bandFading) return (value + 1) % (fadingFast + 1);
    return 1 - value;
}

void drawBandScreen() {
    const BandChoice choice = bandChoice();
    writeLineAt(textColumn, 2, "Band conditions");
    writeLineAt(textColumn, 4, "Noise, fading, static crashes and a second station over");
    writeLineAt(textColumn, 5, "everything the program sends; your own keying stays clean.");
    for (const BandRow& r : bandRows) {
        writeAt(textColumn, r.row, r.label);
        std::string value = valueText(r, choice.*r.choice);
        // The fixed width wipes what a longer earlier value left on screen; text beyond eight
        // characters is cut.
        value.resize(valueWidth, ' ');
        writeAt(valueColumn, r.row, value);
    }
    writeLineAt(textColumn, 12, "1 to 4 change a setting, + and - the noise by 1 dB.");
    writeLineAt(textColumn, 14, "Esc");
}

template <int by>
void moveNoiseBy() {
    setBandSetting(&ExerciseSettings::bandNoise, moveNoise(bandChoice().noise, by));
}

// The index is a template argument because the menu table takes functions without parameters. It
// counts from 0, so key 1 is index 0, and reordering bandRows changes what the keys do.
template <int index>
void stepSetting() {
    const BandRow& r = bandRows[index];
    setBandSetting(r.field, nextValue(r, bandChoice().*r.choice));
}

constexpr MenuRow bandMenuRows[] = {
    {'1', thenStay<stepSetting<0>>},
    {'2', thenStay<stepSetting<1>>},
    {'3', thenStay<stepSetting<2>>},
    {'4', thenStay<stepSetting<3>>},
    {'+', thenStay<moveNoiseBy<1>>},
    {'-', thenStay<moveNoiseBy<-1>>},
    {keyEsc, leaveMenu},
};

}  // namespace

std::string bandSetupRow() {
    std::string row = "N. band conditions (" + bandSummary(bandChoice()) + ")";
    // Short rows are padded so that they cover an older, longer summary; a row over 70 characters
    // is left whole.
    if (row.size() < setupRowWidth) row.resize(setupRowWidth, ' ');
    return row;
}

void bandSetup() {
    clearWindow();
    runMenu({.draw = drawBandScreen, .rows = bandMenuRows, .wait = KeyWait::key});
}
