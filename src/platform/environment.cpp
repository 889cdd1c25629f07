/*
 * Reads one variable through getenv and returns a copy, which later changes to the environment
 * can't alter.
 */
#include "platform/environment.h"

#include <cstdlib>

std::optional<std::string> environmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}
