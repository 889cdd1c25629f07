#include "platform/file_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"
#include "platform/safe_open.h"

namespace {

constexpr mode_t newFileMode = 0644;
constexpr const char* uniqueSuffix = "XXXXXX";
constexpr int attempts = 5;  // a replacement removed by a clean-up at the moment it was made

struct SplitName {
    std::string directory;     // with its slash, or empty for the current directory
    std::string hiddenPrefix;  // ".vidarivo.par."
};

// The replacement is hidden, so that one left behind by a killed program never shows in the
// file chooser.
SplitName splitName(const std::string& name) {
    const auto slash = name.rfind('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    return {name.substr(0, base), "." + name.substr(base) + "."};
}

// A replacement's descriptor is locked from its creation until it is closed: a lock that can
// be taken belongs to no running save.
bool lockedByNoOne(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    const bool free =
        fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return free;
}

bool stillNamed(int fd, const std::string& path) {
    struct stat opened {
    }, named{};
    return fstat(fd, &opened) == 0 && lstat(path.c_str(), &named) == 0 &&
           opened.st_ino == named.st_ino && opened.st_dev == named.st_dev;
}

// Mode and owner of the file replaced; the owner only where the program may give it.
void takeOver(int fd, const struct stat& replaced) {
    (void)!fchown(fd, replaced.st_uid, replaced.st_gid);
    fchmod(fd, replaced.st_mode & 07777);
}

}  // namespace

int createReplacement(const std::string& name, std::string& temporaryName) {
    struct stat replaced {};
    const bool replacing = stat(name.c_str(), &replaced) == 0;
    if (replacing && access(name.c_str(), W_OK) != 0) return -1;
    if (replacing && !writePermitted(replaced.st_mode)) {
        errno = EACCES;
        return -1;
    }
    const SplitName split = splitName(name);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::string temporary = split.directory + split.hiddenPrefix + uniqueSuffix;
        const int fd = mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0) return -1;
        if (flock(fd, LOCK_EX) != 0 || !stillNamed(fd, temporary)) {
            close(fd);
            continue;
        }
        if (replacing) {
            takeOver(fd, replaced);
        } else {
            fchmod(fd, newFileMode);
        }
        temporaryName = temporary;
        return fd;
    }
    errno = EEXIST;
    return -1;
}

void removeLeftReplacements(const std::string& name) {
    const SplitName split = splitName(name);
    DIR* dir = opendir(split.directory.empty() ? "." : split.directory.c_str());
    if (dir == nullptr) return;
    const std::size_t length = split.hiddenPrefix.size() + std::string(uniqueSuffix).size();
    while (const dirent* entry = readdir(dir)) {
        const std::string entryName = entry->d_name;
        if (entryName.size() != length || !entryName.starts_with(split.hiddenPrefix)) continue;
        const std::string path = split.directory + entryName;
        if (lockedByNoOne(path)) unlink(path.c_str());
    }
    closedir(dir);
}
