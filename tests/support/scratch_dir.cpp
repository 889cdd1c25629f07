/*
 * Makes and removes the tests' temporary directories and changes a path's mode for the length of a
 * scope. Failures come back as an empty path or a false flag, or are ignored during removal,
 * rather than thrown from the file calls that take an error code.
 */
#include "support/scratch_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <filesystem>

TemporaryMode::TemporaryMode(std::string path, mode_t mode) : path_(std::move(path)) {
    struct stat info {};
    // A path that cannot be read leaves applied_ false, so the destructor changes nothing.
    if (stat(path_.c_str(), &info) != 0) return;
    oldMode_ = info.st_mode & 07777;
    applied_ = chmod(path_.c_str(), mode) == 0;
}

TemporaryMode::~TemporaryMode() {
    if (applied_) chmod(path_.c_str(), oldMode_);
}

std::string makeScratchDir(const std::string& prefix, const std::string& base) {
    const std::filesystem::path folder =
        base.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(base);
    // mkdtemp writes the chosen characters over the X's in place, so pattern then holds the real
    // path.
    std::string pattern = (folder / (prefix + "-XXXXXX")).string();
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

void removeScratchDir(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    if (path.empty() || !fs::is_directory(fs::symlink_status(path, ignored))) return;
    // Directories need write and search rights for their entries to go; symbolic links are
    // never followed.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
    // A directory gets its rights before the increment that descends into it.
    for (auto it = fs::recursive_directory_iterator(path, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path, ignored);
}

bool runningAsRoot() {
    return geteuid() == 0;
}
