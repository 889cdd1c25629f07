// Settings of the exercises that came after the parameter file's layout. They live in the
// practice folder's own small settings file (storage/exercise_settings_file), so that
// vidarivo.par keeps its layout byte for byte.
#pragma once

#include <span>

// Band conditions: the noise's signal-to-noise ratio in dB, or off just below the range.
constexpr int noiseOff = -7, lowestSnrDb = -6, highestSnrDb = 20;
enum FadingSetting { fadingOff, fadingSlow, fadingFast };

struct ExerciseSettings {
    // Each exercise adds its fields here, under a comment of its own, with their standard
    // values as initialisers; a row in exercise_settings.cpp names each for the file.
    // Copy by typing and the instant character drill.
    int typedCopyShown = 1;       // the typed copy on its row while the text is sent
    int weakCharactersOften = 0;  // random groups, typed copy and the drill favour weak ones
    int drillPool = 0;            // 0 the Koch order, 1 the current lesson
    int drillTimeLimitS = 3;      // seconds for an answer
    int drillKochCharacters = 2;  // how far the drill has come in the Koch order

    // The keyer: the fist report after a run.
    int fistReport = 1;

    // Keyer: the key the student sends with (keyType* values).
    int keyType = 0;

    // Band conditions over everything the program sends
    int bandNoise = noiseOff;
    int bandFading = fadingOff;
    int bandStatic = 0;  // static crashes off / on
    int bandQrm = 0;     // a second station off / on
};

constexpr int keyTypeStraight = 0;
constexpr int keyTypeIambicA = 1;
constexpr int keyTypeIambicB = 2;

extern ExerciseSettings exerciseSettings;

// One setting as the file keeps it: its key, its field, its range and its standard value.
// Words, when given, name the values minimum, minimum + 1, … in the file.
struct ExerciseSettingRow {
    const char* key;
    int ExerciseSettings::*field;
    int minimum;
    int maximum;
    std::span<const char* const> words = {};
};

std::span<const ExerciseSettingRow> exerciseSettingRows();

// A value held to its row's range.
int clampExerciseSetting(const ExerciseSettingRow& row, int value);
