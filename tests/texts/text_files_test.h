// Small helpers for the texts tests: word files read back in the test's directory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/whole_file.h"

inline std::vector<std::int16_t> fileWords(const std::string& name) {
    const std::string bytes = readWholeFile(name);
    std::vector<std::int16_t> words;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        words.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                  (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    return words;
}

inline void writeWords(const std::string& name, const std::vector<std::int16_t>& words) {
    std::string bytes;
    for (const std::int16_t w : words) {
        bytes.push_back(static_cast<char>(w & 0xFF));
        bytes.push_back(static_cast<char>((static_cast<std::uint16_t>(w) >> 8) & 0xFF));
    }
    writeWholeFile(name, bytes);
}

// A chooser's "Path:" row shows the real path whole, or one too long for the row (a long
// TMPDIR) by its end, at least from the test's folder on.
inline ::testing::AssertionResult showsPath(const std::string& row, const std::string& realPath) {
    if (row == "Path: " + realPath) return ::testing::AssertionSuccess();
    const std::string elided = "Path: ...";
    const std::size_t lastSlash = realPath.rfind('/');
    const std::size_t folder =
        lastSlash == 0 || lastSlash == std::string::npos ? 0 : realPath.rfind('/', lastSlash - 1);
    const std::string shownEnd = row.rfind(elided, 0) == 0 ? row.substr(elided.size()) : "";
    if (!shownEnd.empty() && realPath.ends_with(shownEnd) &&
        shownEnd.size() >= realPath.size() - folder)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << row << "\" does not show " << realPath;
}
