/*
 * Looks up names on disk for the program. findFiles splits a pattern into directory and wildcard,
 * filters the entries and returns bare names without the directory. A directory that can't be
 * opened gives an empty list, not an error.
 */
#include "platform/directory_search.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

bool matchesPattern(const std::string& pattern, const std::string& name) {
    // For fnmatch "*.*" demands a dot, which would leave out names without an extension.
    const std::string effective = pattern == "*.*" ? "*" : pattern;
    return fnmatch(effective.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

// Sorts the names and keeps the first count of them.
void keepFirstSorted(std::vector<std::string>& names, std::size_t count) {
    std::sort(names.begin(), names.end());
    if (names.size() > count) names.resize(count);
}

}  // namespace

bool fileExists(const std::string& name) {
    struct stat info {};
    return stat(name.c_str(), &info) == 0;
}

std::vector<std::string> findFiles(const std::string& pattern, std::size_t maxCount) {
    const auto slash = pattern.rfind('/');
    // The slash stays on the directory, so "/a*" searches "/" and a name can be appended directly.
    const std::string directory = slash == std::string::npos ? "." : pattern.substr(0, slash + 1);
    const std::string wildcard = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    std::vector<std::string> names;
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.') continue;
        if (!matchesPattern(wildcard, name)) continue;
        struct stat info {};
        const std::string path = slash == std::string::npos ? name : directory + name;
        // stat follows symbolic links: a link to a regular file is listed, a broken one is
        // skipped.
        if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        names.push_back(name);
        // Trimming at twice the limit bounds the memory in a large directory. A name dropped here
        // has maxCount names sorted before it, so it could not be in the result.
        if (names.size() >= 2 * maxCount) keepFirstSorted(names, maxCount);
    }
    closedir(dir);
    keepFirstSorted(names, maxCount);
    return names;
}

std::string expandPath(const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) == nullptr) return name;
    std::string path = buffer;
    // In the root directory getcwd already gives a path that ends in a slash.
    if (path.back() != '/') path += '/';
    return path + name;
}
