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

// Removes a directory tree, also one holding read-only directories.
void removeScratchDir(const std::string& path);

// True when the tests run as root, where modes alone do not refuse access.
bool runningAsRoot();
