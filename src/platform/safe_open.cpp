#include "platform/safe_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// O_NONBLOCK keeps the open of a FIFO from waiting for its other end; O_NOCTTY keeps a
// terminal from becoming ours.
constexpr int probeFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Keeps fd when it is a regular file (then blocking as usual), else closes it.
OpenedFile keepRegular(int fd, bool forWriting = false) {
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        const int error = errno;
        close(fd);
        return {-1, error, false};
    }
    if (!S_ISREG(info.st_mode)) {
        close(fd);
        return {-1, 0, true};
    }
    // Root may open any file for writing; a file without write permission is still protected.
    if (forWriting && !writePermitted(info.st_mode)) {
        close(fd);
        return {-1, EACCES, false};
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return {fd, 0, false};
}

OpenedFile failedOpen(int error) {
    // A directory opened for writing, and a FIFO without a reader opened for writing.
    if (error == EISDIR || error == ENXIO) return {-1, 0, true};
    return {-1, error, false};
}

}  // namespace

bool writePermitted(unsigned mode) {
    return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

OpenedFile openRegularFile(const std::string& path, bool forWriting) {
    const int fd = open(path.c_str(), (forWriting ? O_RDWR : O_RDONLY) | probeFlags);
    if (fd < 0) return failedOpen(errno);
    return keepRegular(fd, forWriting);
}

OpenedFile createRegularFile(const std::string& path, LinkAtPath link) {
    // Not O_TRUNC: only a file known to be regular is emptied.
    const int noFollow = link == LinkAtPath::refuse ? O_NOFOLLOW : 0;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | noFollow | probeFlags, 0666);
    if (fd < 0) return failedOpen(errno);
    OpenedFile file = keepRegular(fd);
    if (file.fd >= 0 && ftruncate(file.fd, 0) != 0) {
        file.error = errno;
        close(file.fd);
        file.fd = -1;
    }
    return file;
}

OpenedFile appendRegularFile(const std::string& path, unsigned mode) {
    const int fd = open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | probeFlags, mode);
    if (fd < 0) return failedOpen(errno);
    return keepRegular(fd);
}

bool directoryInUse(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_nlink > 0;
}
