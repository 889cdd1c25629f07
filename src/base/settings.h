// The program's practice and keyer parameters, the nine lessons and the derived dot unit.
// Program-wide and changed in place by every screen; saved only when the program ends.
#pragma once

#include <array>
#include <cstdint>

#include "platform/bounded_string.h"

using PunctuationSet = BoundedString<20>;

constexpr std::int16_t currentFormatVersion = 360;

// The practice and keyer parameters with their start values.
struct Settings {
    std::int16_t formatVersion = currentFormatVersion;  // parameter-file layout, 360 in memory
    std::int16_t speedCpm = 75;                         // characters per minute, 10..300
    std::int16_t dotUnit = 0;                           // derived: one dot unit in whole ms
    std::int16_t toneHz = 800;                          // 100..1500
    std::int16_t letterSpace = 3;                       // dot units between letters
    std::int16_t keyerPort = 0;                         // its values: platform/ports.h
    std::int16_t practiceSeconds = 0;   // effective practice time of this run; wraps
    std::int16_t groupCharCount = 180;  // characters of a random-group run, 5..900
    std::int16_t timingFactor = 6000;   // calibration of the millisecond wait, 100..20000
    std::int16_t digitGroupLimit = 12;  // the Zif number, 1..12
    std::int16_t infoBackColor = 2;     // green
    std::int16_t textBackColor = 1;     // blue
    std::int16_t infoTextColor = 11;    // light cyan
    std::int16_t textColor = 10;        // light green
    // Keyer windows, hundredths of a second.
    std::int16_t keyerDotMin = 0;
    std::int16_t keyerDotMax = 11;
    std::int16_t keyerDashMin = 12;
    std::int16_t keyerDashMax = 32;
    std::int16_t keyerLetterGap = 18;
    std::int16_t keyerWordGap = 33;
    std::int16_t speedStep = 0;     // speed rise over a text, 0..90
    std::int16_t dashWeight = 100;  // percent of three dot units, 50..200
    std::int16_t dotWeight = 100;   // percent of one dot unit
    PunctuationSet punctuationSet{".,/?(=-_\"';:"};
    bool digitGroups = true;  // "Zif"
    bool keyerAutoSpeed = false;
    bool keyerDoubleScreen = false;
    bool groupLetters = true;
    bool groupNumbers = false;
    bool groupPunctuation = false;
    bool fiveGroups = true;  // "5'er"
    bool keyerQsoMode = false;
    bool badKeying = false;
};

extern Settings settings;
// The dot unit the keying holds to, unrounded: timingFactor / speed ms (at 290 cpm 20.69 ms,
// where the whole-ms unit says 21). Derived with settings.dotUnit, never stored.
extern double exactDotUnitMs;

// Entries 1..9 are the lessons; entry 0 is the lesson editor's working copy.
using LessonString = BoundedString<6>;
using LessonTable = std::array<LessonString, 10>;
extern LessonTable lessonTable;

// Ranges the editors and function keys keep.
constexpr int minSpeedCpm = 10, maxSpeedCpm = 300;
constexpr int minSpeedStep = 0, maxSpeedStep = 90;
constexpr int minToneHz = 100, maxToneHz = 1500;
constexpr int minLetterSpaceKeys = 3, minLetterSpaceEditor = 2, maxLetterSpace = 25;
constexpr int minGroupCharCount = 5, maxGroupCharCount = 900;
constexpr int minTimingFactor = 100, maxTimingFactor = 20000;
constexpr int minDigitGroupLimit = 1, maxDigitGroupLimit = 12;
constexpr int minDashWeight = 50, maxDashWeight = 200;
constexpr int maxTextColor = 15, maxBackColor = 7;  // from 0, the PC text palette

void applyStartDefaults();
void loadDefaultLessons();
void applyStandardSettings();
void recomputeDotUnit();                // the dot unit for speedCpm
void setDotUnitFor(int speedCpm);       // the dot unit at a momentary speed
std::int16_t dotUnitFor(int speedCpm);  // whole ms
double exactDotUnitFor(int speedCpm);
