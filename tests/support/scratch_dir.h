// Temporary directories of tests: a mode taken away for one check comes back however the check
// ends, and removing a directory first gives its owner back the rights a test took away, so
// that a failed test leaves nothing behind.
#pragma once

#include <sys/types.h>

#include <string>

// Sets a path's mode for the guard's lifetime and restores the old one at the end of the scope.
class TemporaryMode {
  public:
    TemporaryMode(std::string path, mode_t mode);
    ~TemporaryMode();
    TemporaryMode(const TemporaryMode&) = delete;
    TemporaryMode& operator=(const TemporaryMode&) = delete;
    bool applied() const { return applied_; }

  private:
    std::string path_;
    mode_t oldMode_ = 0;
    bool applied_ = false;
};

// A new, empty directory named prefix and six random characters under the temporary folder
// (or under base); empty when it cannot be made.
std::string makeScratchDir(const std::string& prefix, const std::string& base = {});
// Removes a directory tree, also one holding read-only directories.
void removeScratchDir(const std::string& path);

// A scratch directory for a scope: made at once, removed with everything in it at the end.
class ScratchDir {
  public:
    explicit ScratchDir(const std::string& prefix) : path_(makeScratchDir(prefix)) {}
    ~ScratchDir() { removeScratchDir(path_); }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }  // empty when it could not be made

  private:
    std::string path_;
};

// True when the tests run as root, where modes alone do not refuse access.
bool runningAsRoot();
