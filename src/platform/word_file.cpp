/*
 * Reads and writes 16-bit words through a stdio stream, low byte first. A created file is written
 * under a temporary name, and closeWordFile flushes, syncs and renames it. Failures are raised as
 * disk errors; while one is pending, readWord gives 0, writeWord does nothing and closeWordFile
 * drops the replacement instead of renaming it.
 */
#include "platform/word_file.h"

#include <unistd.h>

#include <cerrno>

#include "platform/file_errors.h"
#include "platform/file_replacement.h"
#include "platform/safe_open.h"

void openWordFile(WordFile& file, const std::string& name) {
    file = {};
    file.handle = openExistingFile(name, true);
}

void openWordFileForReading(WordFile& file, const std::string& name) {
    file = {};
    file.handle = openExistingFile(name, false);
}

// The names are stored only after everything has succeeded, so a non-empty finalName marks a
// created file with an open handle.
void createWordFile(WordFile& file, const std::string& name) {
    file = {};
    if (diskErrorPending()) return;
    removeLeftReplacements(name);
    std::string temporary;
    const int fd = createReplacement(name, temporary);
    if (fd < 0) {
        raiseOpenError(name, errno);
        return;
    }
    file.handle = fdopen(fd, "wb");
    // Without a stream the descriptor has no owner and is closed by hand; the error is raised
    // first, as close and unlink may change errno.
    if (file.handle == nullptr) {
        raiseDiskErrorFromErrno();
        close(fd);
        unlink(temporary.c_str());
        return;
    }
    file.finalName = name;
    file.temporaryName = temporary;
}

std::int16_t readWord(WordFile& file) {
    if (diskErrorPending()) return 0;
    if (file.handle == nullptr) {
        raiseDiskError(dosFileNotOpen);
        return 0;
    }
    unsigned char bytes[2];
    if (std::fread(bytes, 1, 2, file.handle) != 2) {
        raiseDiskError(std::ferror(file.handle) ? dosReadFault : dosReadPastEnd);
        return 0;
    }
    // The bytes FE FF combine to 0xFFFE, which is -2 as a signed word.
    return static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
}

void writeWord(WordFile& file, std::int16_t word) {
    if (diskErrorPending()) return;
    if (file.handle == nullptr) {
        raiseDiskError(dosFileNotOpen);
        return;
    }
    const auto value = static_cast<std::uint16_t>(word);
    const unsigned char bytes[2] = {static_cast<unsigned char>(value & 0xFF),
                                    static_cast<unsigned char>(value >> 8)};
    if (std::fwrite(bytes, 1, 2, file.handle) != 2) raiseDiskErrorFromErrno();
}

void closeWordFile(WordFile& file) {
    if (file.handle == nullptr) return;
    const bool created = !file.finalName.empty();
    bool failed = false;
    if (created && !diskErrorPending()) {
        // The data must reach the disk before the rename, or a crash could leave the final name on
        // an incomplete file.
        if (std::fflush(file.handle) != 0 || fsync(fileno(file.handle)) != 0) {
            raiseDiskErrorFromErrno();
            failed = true;
        }
    }
    // The replacement is put in place while it is still open: its lock keeps another
    // instance's clean-up away until then.
    if (created && !failed && !diskErrorPending() &&
        std::rename(file.temporaryName.c_str(), file.finalName.c_str()) != 0) {
        raiseDiskErrorFromErrno();
        failed = true;
    }
    if (created && (failed || diskErrorPending())) unlink(file.temporaryName.c_str());
    if (std::fclose(file.handle) != 0 && !failed) raiseDiskErrorFromErrno();
    // A second close finds the null handle and returns.
    file.handle = nullptr;
}
