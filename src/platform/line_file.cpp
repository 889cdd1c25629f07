/*
 * Appends to, replaces and reads files through descriptors, reporting failures by return value.
 * Appending measures the open file first, which decides what goes before the new bytes and where a
 * partial write is cut back. Replacing finishes a temporary file before renaming it over the name.
 * Reading joins lines across blocks and hands each to the callback.
 */
#include "platform/line_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/safe_open.h"

namespace {

constexpr mode_t newFileMode = 0644;
constexpr std::size_t readBlockBytes = 64 * 1024;
constexpr const char* notRegularReason = "Not a regular file";
constexpr const char* linkReason = "It is a symbolic link";

// ELOOP is how an open that refuses symbolic links reports one; the system's own text would speak
// of too many levels.
std::string reason(int error) {
    return error == ELOOP ? linkReason : std::strerror(error);
}

// A file whose last line has no line end (as an editor may save it) gets one first, so that
// the new line is not glued onto it.
bool endsWithoutLineEnd(int fd, off_t size) {
    // Starts as a line feed and must be read successfully to count, so a failed pread adds no line
    // end.
    char last = '\n';
    return size > 0 && pread(fd, &last, 1, size - 1) == 1 && last != '\n';
}

}  // namespace

std::string appendToFile(const std::string& name, std::string_view firstLine,
                         std::string_view bytes) {
    const OpenedFile opened = appendRegularFile(name, newFileMode);
    if (opened.notRegular) return notRegularReason;
    if (opened.fd < 0) return reason(opened.error);
    const int fd = opened.fd;
    struct stat before {};
    const bool sized = fstat(fd, &before) == 0;
    std::string text;
    if (sized && before.st_size == 0) text = firstLine;
    // Cannot overwrite firstLine: that needs size 0, this a size above 0.
    if (sized && endsWithoutLineEnd(fd, before.st_size)) text = "\n";
    text += bytes;
    const ssize_t written = write(fd, text.data(), text.size());
    // Saved at once, since ftruncate may change errno.
    const int error = errno;
    std::string failure;
    if (written != static_cast<ssize_t>(text.size())) {
        // A short write sets no errno, so it is reported as a full disk.
        failure = written < 0 ? reason(error) : reason(ENOSPC);
        if (written > 0 && sized) (void)ftruncate(fd, before.st_size);
    }
    if (close(fd) != 0 && failure.empty()) failure = reason(errno);
    return failure;
}

namespace {

// "data/log.txt" gives "data/.log.txt.XXXXXX", whose X's mkstemp fills in. Staying in the same
// directory lets rename replace the file in one step.
std::string temporaryNameBeside(const std::string& name) {
    const auto slash = name.rfind('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    return name.substr(0, base) + "." + name.substr(base) + ".XXXXXX";
}

// The permission bits a replacement takes: the old file's, or those of a new file.
mode_t replacementMode(const std::string& name, bool& regular) {
    struct stat status {};
    regular = true;
    // lstat looks at a link itself, so a symbolic link counts as not regular and is refused.
    if (lstat(name.c_str(), &status) != 0) return newFileMode;
    regular = S_ISREG(status.st_mode);
    return status.st_mode & 07777;
}

}  // namespace

std::string replaceFile(const std::string& name, std::string_view bytes) {
    bool regular = true;
    const mode_t mode = replacementMode(name, regular);
    if (!regular) return notRegularReason;
    std::string temporary = temporaryNameBeside(name);
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return reason(errno);
    std::string failure;
    // mkstemp creates the file for its owner alone, so the mode must be set explicitly.
    if (fchmod(fd, mode) != 0) failure = reason(errno);
    const ssize_t written = failure.empty() ? write(fd, bytes.data(), bytes.size()) : -1;
    if (failure.empty() && written != static_cast<ssize_t>(bytes.size()))
        failure = written < 0 ? reason(errno) : reason(ENOSPC);
    // The data must reach the disk before the rename, or a crash could leave the name on an
    // incomplete file.
    if (failure.empty() && fsync(fd) != 0) failure = reason(errno);
    if (close(fd) != 0 && failure.empty()) failure = reason(errno);
    if (failure.empty() && std::rename(temporary.c_str(), name.c_str()) != 0)
        failure = reason(errno);
    if (!failure.empty()) unlink(temporary.c_str());
    return failure;
}

LineFileRead forEachLine(const std::string& name, std::size_t maxLength,
                         const std::function<void(std::string_view line, bool cut)>& lineRead) {
    // A FIFO would block the read, a device such as /dev/zero feed it without end.
    const OpenedFile opened = openRegularFile(name, false);
    if (opened.notRegular) return LineFileRead::failed;
    if (opened.fd < 0) return opened.error == ENOENT ? LineFileRead::missing : LineFileRead::failed;
    std::FILE* file = fdopen(opened.fd, "rb");
    if (file == nullptr) {
        // Only a successful fdopen takes over the descriptor; after that fclose closes it.
        close(opened.fd);
        return LineFileRead::failed;
    }
    std::string block(readBlockBytes, '\0');
    std::string line;  // the start of a line that runs past the end of a block
    bool cut = false;
    const auto lineEnded = [&](std::string_view text) {
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        lineRead(text, cut);
        // Cleared only after the callback, because text may be a view into line.
        line.clear();
        cut = false;
    };
    const auto keep = [&](std::string_view part) {
        // With maxLength 5, "abc" held and "defg" arriving, room is 2: line becomes "abcde" and
        // cut is set.
        const std::size_t room = maxLength > line.size() ? maxLength - line.size() : 0;
        if (part.size() > room) cut = true;
        line.append(part.substr(0, room));
    };
    std::size_t filled = 0;
    while ((filled = std::fread(block.data(), 1, block.size(), file)) > 0) {
        std::string_view rest(block.data(), filled);
        for (std::size_t end = rest.find('\n'); end != std::string_view::npos;
             end = rest.find('\n')) {
            if (line.empty() && !cut && end <= maxLength) {
                lineEnded(rest.substr(0, end));  // the usual case: no copy
            } else {
                keep(rest.substr(0, end));
                lineEnded(line);
            }
            rest.remove_prefix(end + 1);
        }
        keep(rest);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    // Delivers a last line that has no line feed. With maxLength 0 line stays empty, and only cut
    // shows there was text.
    if (!line.empty() || cut) lineEnded(line);
    return failed ? LineFileRead::failed : LineFileRead::read;
}
