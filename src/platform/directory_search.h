// Names in a directory: whether one exists, which match a pattern, a name's full path.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

bool fileExists(const std::string& name);
// Regular, non-hidden files of the directory part of the pattern whose names match its
// wildcard (* and ?, case-insensitive; "*.*" matches every name), sorted, names as stored.
// With more matches than maxCount, the first maxCount names of the sorted order.
std::vector<std::string> findFiles(const std::string& pattern, std::size_t maxCount = 100000);
std::string expandPath(const std::string& name);  // the full path of a name
