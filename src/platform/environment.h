// The process environment, read once at start for settings that hold for one run.
#pragma once

#include <optional>
#include <string>

// The variable's value; nothing when it is unset or empty.
std::optional<std::string> environmentValue(const char* name);
