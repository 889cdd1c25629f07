/*
 * Holds the exercise settings in use and the table that ties each key to its field, range and
 * words. Code that reads, names or limits a setting works from a row through its member pointer,
 * so a setting is described once.
 */
#include "base/exercise_settings.h"

#include <algorithm>
#include <vector>

ExerciseSettings exerciseSettings;

namespace {

// One row a setting: {key, &ExerciseSettings::field, minimum, maximum[, words]}.
constexpr const char* offOn[] = {"off", "on"};
constexpr const char* drillPools[] = {"koch", "lesson"};
constexpr const char* keyTypeWords[] = {"straight", "iambic-a", "iambic-b"};
constexpr const char* noiseWords[] = {"off"};  // below the lowest ratio
constexpr const char* fadingWords[] = {"off", "slow", "fast"};

// The order of a row's words is their meaning: the first stands for the minimum, so iambic-b is 2.
// The four band rows must stay, as the band code aborts when it finds none for its field.
const std::vector<ExerciseSettingRow> rows{
    {"typed_copy_shown", &ExerciseSettings::typedCopyShown, 0, 1, offOn},
    {"weak_characters", &ExerciseSettings::weakCharactersOften, 0, 1, offOn},
    {"drill_pool", &ExerciseSettings::drillPool, 0, 1, drillPools},
    {"drill_time_limit", &ExerciseSettings::drillTimeLimitS, 1, 10},
    {"drill_koch_characters", &ExerciseSettings::drillKochCharacters, 2, 41},
    {"key_type", &ExerciseSettings::keyType, keyTypeStraight, keyTypeIambicB, keyTypeWords},
    {"noise", &ExerciseSettings::bandNoise, noiseOff, highestSnrDb, noiseWords},
    {"fading", &ExerciseSettings::bandFading, fadingOff, fadingFast, fadingWords},
    {"static", &ExerciseSettings::bandStatic, 0, 1, offOn},
    {"qrm", &ExerciseSettings::bandQrm, 0, 1, offOn},
};

}  // namespace

std::span<const ExerciseSettingRow> exerciseSettingRows() {
    return rows;
}

// A drill time limit of 25 becomes 10; a noise of -20 becomes -7, which is off.
int clampExerciseSetting(const ExerciseSettingRow& row, int value) {
    return std::clamp(value, row.minimum, row.maximum);
}
