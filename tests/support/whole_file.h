// A file's bytes whole, as tests read and write the files the program keeps.
#pragma once

#include <string>
#include <string_view>

std::string readWholeFile(const std::string& path);  // empty when it cannot be read
// Replaces the file with bytes; false when it cannot be written.
bool writeWholeFile(const std::string& path, std::string_view bytes);
