// Band conditions over everything the program sends: noise, fading, static crashes and a
// second station. The student's choice lives in the exercise settings; the environment can
// set each for one run. The machine renders them from the start of a sending to its end.
#pragma once

#include <string>

#include "base/exercise_settings.h"

// The four settings as this run uses them: the saved ones, or the environment's over them.
struct BandChoice {
    int noise = noiseOff;
    int fading = fadingOff;
    int staticCrashes = 0;
    int secondStation = 0;
};
BandChoice bandChoice();
bool anyBandCondition(const BandChoice& choice);

// A setting changed on the screen: it is saved, and this run's environment no longer holds it.
void setBandSetting(int ExerciseSettings::*field, int value);

// Reads ZAM_MORSE_NOISE, ZAM_MORSE_FADING, ZAM_MORSE_STATIC, ZAM_MORSE_QRM and
// ZAM_MORSE_SEED. A bad value is one line on standard error; the setting keeps its standard.
void readBandEnvironment();
// For this run only; the file keeps the saved values. Nothing of the environment is read.
void clearBandEnvironment();

// The band of one sending: from its first sound to its end. Nothing is started while every
// condition is off, so that the sound is then exactly the clean one.
void beginBand();
void endBand();

// "noise +10 dB", "fading slow", ... for the screens.
std::string noiseText(int noise);
std::string fadingText(int fading);
std::string bandSummary(const BandChoice& choice);
