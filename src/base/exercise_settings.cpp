#include "base/exercise_settings.h"

#include <algorithm>
#include <vector>

ExerciseSettings exerciseSettings;

namespace {

const char* const noiseWords[] = {"off"};
const char* const fadingWords[] = {"off", "slow", "fast"};
const char* const offOnWords[] = {"off", "on"};

// One row a setting: {key, &ExerciseSettings::field, minimum, maximum[, words]}.
const std::vector<ExerciseSettingRow> rows{
    {"noise", &ExerciseSettings::bandNoise, noiseOff, highestSnrDb, noiseWords},
    {"fading", &ExerciseSettings::bandFading, fadingOff, fadingFast, fadingWords},
    {"static", &ExerciseSettings::bandStatic, 0, 1, offOnWords},
    {"qrm", &ExerciseSettings::bandQrm, 0, 1, offOnWords},
};

}  // namespace

std::span<const ExerciseSettingRow> exerciseSettingRows() {
    return rows;
}

int clampExerciseSetting(const ExerciseSettingRow& row, int value) {
    return std::clamp(value, row.minimum, row.maximum);
}
