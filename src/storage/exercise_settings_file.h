// The practice folder's own settings file: the exercise settings as "key = value" lines,
// read at start after the parameter file and written whole when the program leaves.
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* exerciseSettingsFileName = ".zam-morse-settings";

// Reads the file into exerciseSettings. A missing or unreadable file leaves the standard
// values; a value out of its range is held to it; a line with an unknown key is kept for the
// next save, so a newer program's settings survive an older one.
void loadExerciseSettings();
// Writes exerciseSettings (and the kept lines); a failure is one line on standard error.
void saveExerciseSettings();
void resetExerciseSettingsFile();

// The file's text for the current settings and the kept lines, and one line's reading into
// exerciseSettings (false for a line that is no setting of this program); for tests.
std::string exerciseSettingsText(const std::vector<std::string>& keptLines);
bool readExerciseSettingLine(std::string_view line);
