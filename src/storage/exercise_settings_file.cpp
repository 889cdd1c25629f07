/*
 * Reads and writes the exercise settings as text, driven by a table of rows that gives the key,
 * the field, the lowest value and any words for the values. Loading splits lines at the equals
 * sign and stores held values; lines it cannot assign are remembered. Saving writes a fresh
 * header, a line for each row and then the remembered lines, so load before saving or those lines
 * are lost.
 */
#include "storage/exercise_settings_file.h"

#include <charconv>

#include "base/exercise_settings.h"
#include "platform/line_file.h"
#include "platform/log.h"
#include "platform/standard_streams.h"

namespace {

constexpr std::size_t longestLine = 1000;
constexpr std::string_view fileHeader =
    "# ZAM-Morse: the exercise settings of this practice folder (key = value)\n";

std::vector<std::string> keptLines;  // lines of keys this program does not know

// The result points into the caller's text and lives no longer than it. Removing the carriage
// return lets files with CR LF line ends read the same.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

const ExerciseSettingRow* rowFor(std::string_view key) {
    for (const ExerciseSettingRow& row : exerciseSettingRows())
        if (key == row.key) return &row;
    return nullptr;
}

// A word of the row's list or a number; false when the value is neither.
bool parseValue(const ExerciseSettingRow& row, std::string_view text, int& value) {
    for (std::size_t i = 0; i < row.words.size(); ++i) {
        if (text == row.words[i]) {
            // Words count up from the row's minimum: with a minimum of 1, the third word stands
            // for 3.
            value = row.minimum + int(i);
            return true;
        }
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text, so "12x" is refused although value already holds 12;
    // use value only when the result is true.
    return error == std::errc{} && end == text.data() + text.size();
}

std::string valueText(const ExerciseSettingRow& row, int value) {
    const auto index = std::size_t(value - row.minimum);
    // A value below the minimum wraps to a huge index, but the first test has already ruled it
    // out. Rows without words always get the number.
    if (value >= row.minimum && index < row.words.size()) return row.words[index];
    return std::to_string(value);
}

}  // namespace

bool readExerciseSettingLine(std::string_view line) {
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    const ExerciseSettingRow* row = rowFor(trimmed(line.substr(0, equals)));
    if (row == nullptr) return false;
    int value = 0;
    // A damaged value keeps the standard one rather than losing the line's meaning.
    if (parseValue(*row, trimmed(line.substr(equals + 1)), value))
        exerciseSettings.*row->field = clampExerciseSetting(*row, value);
    // True means the key is known, even if its value was unusable. Returning false there would
    // keep the damaged line and write it beside the fresh one.
    return true;
}

void loadExerciseSettings() {
    // Without this a second load would add the kept lines again.
    keptLines.clear();
    forEachLine(exerciseSettingsFileName, longestLine, [](std::string_view line, bool cut) {
        const std::string_view text = trimmed(line);
        // Blank, comment and overlong lines are not kept, so the next save drops them.
        if (cut || text.empty() || text.front() == '#') return;
        if (!readExerciseSettingLine(text)) keptLines.emplace_back(text);
    });
}

std::string exerciseSettingsText(const std::vector<std::string>& kept) {
    std::string text(fileHeader);
    for (const ExerciseSettingRow& row : exerciseSettingRows())
        text += std::string(row.key) + " = " + valueText(row, exerciseSettings.*row.field) + "\n";
    for (const std::string& line : kept) text += line + "\n";
    return text;
}

void saveExerciseSettings() {
    const std::string failure =
        replaceFile(exerciseSettingsFileName, exerciseSettingsText(keptLines));
    if (failure.empty()) return;
    logLine(std::string("the exercise settings ") + exerciseSettingsFileName +
            " cannot be written (" + failure + ")");
}

void resetExerciseSettingsFile() {
    keptLines.clear();
}
