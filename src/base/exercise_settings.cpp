#include "base/exercise_settings.h"

#include <algorithm>
#include <vector>

ExerciseSettings exerciseSettings;

namespace {

const char* const keyTypeWords[] = {"straight", "iambic-a", "iambic-b"};

// One row a setting: {key, &ExerciseSettings::field, minimum, maximum[, words]}.
const std::vector<ExerciseSettingRow> rows{
    {"key_type", &ExerciseSettings::keyType, keyTypeStraight, keyTypeIambicB, keyTypeWords},
};

}  // namespace

std::span<const ExerciseSettingRow> exerciseSettingRows() {
    return rows;
}

int clampExerciseSetting(const ExerciseSettingRow& row, int value) {
    return std::clamp(value, row.minimum, row.maximum);
}
