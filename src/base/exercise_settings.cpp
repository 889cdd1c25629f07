#include "base/exercise_settings.h"

#include <algorithm>
#include <vector>

ExerciseSettings exerciseSettings;

namespace {

// One row a setting: {key, &ExerciseSettings::field, minimum, maximum[, words]}.
const std::vector<ExerciseSettingRow> rows{};

}  // namespace

std::span<const ExerciseSettingRow> exerciseSettingRows() {
    return rows;
}

int clampExerciseSetting(const ExerciseSettingRow& row, int value) {
    return std::clamp(value, row.minimum, row.maximum);
}
