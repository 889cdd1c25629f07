/*
 * Reads and writes text files by the line and binary files by the 16-bit word, and finds names in
 * directories. Failures go into one pendingError shared by the files: opening, reading and writing
 * do nothing while a code waits, but closing still releases the handle. Text arrives in blocks
 * that peekByte fills and readTextLine cuts into lines, converted from UTF-8 to CP437. A created
 * word file gathers its words in a replacement that takes the final name in closeWordFile, so new
 * content counts only once that call succeeds.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/file_replacement.h"
#include "platform/models/cp437.h"
#include "platform/safe_open.h"

namespace {

// Zero means no error. The code belongs to no particular file, so a failure in one also stops work
// on the others until takeDiskError clears it.
int pendingError = 0;

constexpr int endOfFileCharacter = 26;
// A UTF-8 character takes at most four bytes; a line keeps no more raw bytes than that.
constexpr std::size_t bytesPerCharacter = 4;
constexpr std::size_t textBlockBytes = 64 * 1024;
constexpr char utf8ByteOrderMark[3] = {'\xEF', '\xBB', '\xBF'};

bool skip() {
    return pendingError != 0;
}

void raiseFromErrno() {
    raiseDiskError(dosErrorFromErrno(errno));
}

// Opening or creating a name: a missing file whose directory is missing too (or was removed
// while the program ran in it) is "path not found", as DOS tells them apart.
void raiseOpenError(const std::string& name, int error) {
    const auto slash = name.rfind('/');
    // A name directly under the root, such as "/a", needs its own case: cutting before the slash
    // would leave an empty directory name.
    const std::string directory = slash == std::string::npos ? "."
                                  : slash == 0               ? "/"
                                                             : name.substr(0, slash);
    if (error == ENOENT && !directoryInUse(directory)) {
        raiseDiskError(dosPathNotFound);
        return;
    }
    raiseDiskError(dosErrorFromErrno(error));
}

// Only a regular file is opened; a directory, FIFO or device is refused like a
// write-protected file.
std::FILE* handleOf(const OpenedFile& opened, const std::string& name, const char* mode) {
    // Tested before fd, so that a refused kind of file reports access denied whatever opened.error
    // holds.
    if (opened.notRegular) {
        raiseDiskError(dosAccessDenied);
        return nullptr;
    }
    if (opened.fd < 0) {
        raiseOpenError(name, opened.error);
        return nullptr;
    }
    std::FILE* handle = fdopen(opened.fd, mode);
    if (handle == nullptr) {
        // errno has to be read before close, which may change it. The descriptor is still ours to
        // close, because only a successful fdopen hands it to the stream.
        raiseFromErrno();
        close(opened.fd);
    }
    return handle;
}

std::FILE* openExisting(const std::string& name, bool forWriting) {
    if (skip()) return nullptr;
    // "r+b" keeps the existing content and allows both reading and writing.
    return handleOf(openRegularFile(name, forWriting), name, forWriting ? "r+b" : "rb");
}

// Cuts a trailing, incomplete UTF-8 sequence left by the byte limit.
void dropIncompleteTail(std::string& raw) {
    std::size_t i = raw.size();
    int continuation = 0;
    // Steps back over at most three continuation bytes, the most a UTF-8 character can have.
    while (i > 0 && continuation < 3 && (static_cast<unsigned char>(raw[i - 1]) & 0xC0) == 0x80) {
        --i;
        ++continuation;
    }
    if (i == 0) return;
    const auto lead = static_cast<unsigned char>(raw[i - 1]);
    const int needed = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    // A tail of E2 82 has one continuation byte where the lead byte calls for two, so both bytes
    // go; E2 82 AC is complete and stays.
    if (needed > continuation) raw.resize(i - 1);
}

std::string decodeLine(std::string raw, bool cut, std::size_t maxLength) {
    // Has to precede the conversion: half a character at the end could make an otherwise valid
    // line fail as UTF-8.
    if (cut) dropIncompleteTail(raw);
    // When the conversion gives no value, the raw bytes themselves are taken as the line.
    std::string line = utf8ToCp437(raw).value_or(raw);
    // The limit counts CP437 characters, so it can be applied exactly only after the conversion.
    if (line.size() > maxLength) line.resize(maxLength);
    return line;
}

// The next byte of a text file without taking it; -1 at the end or after a read error.
int peekByte(TextFile& file) {
    // Refills only when the block is used up. This overwrites the block, so pointers into it must
    // not be used after a call.
    if (file.position >= file.filled) {
        if (file.block.empty()) file.block.resize(textBlockBytes);
        file.filled = std::fread(file.block.data(), 1, file.block.size(), file.handle);
        file.position = 0;
        // The byte order mark is skipped in the first block alone. A file of just those three
        // bytes leaves position equal to filled and counts as empty.
        if (!file.started && file.filled >= sizeof utf8ByteOrderMark &&
            std::memcmp(file.block.data(), utf8ByteOrderMark, sizeof utf8ByteOrderMark) == 0) {
            file.position = sizeof utf8ByteOrderMark;
        }
        file.started = true;
        if (file.position >= file.filled) return -1;
    }
    // Through unsigned char, so that a byte FF comes back as 255 and is not mistaken for the -1 of
    // the end.
    return static_cast<unsigned char>(file.block[file.position]);
}

// The first line end or end-of-file character in [begin, end), or end.
const char* firstLineEnd(const char* begin, const char* end) {
    const char* stop = end;
    for (const char mark : {'\n', '\r', static_cast<char>(endOfFileCharacter)}) {
        // The range shrinks to the mark found so far, so the earliest wins: in "ab\r\ncd" the line
        // feed is found at 3, then the carriage return at 2, which is returned.
        const void* found = std::memchr(begin, mark, static_cast<std::size_t>(stop - begin));
        if (found != nullptr) stop = static_cast<const char*>(found);
    }
    return stop;
}

bool matchesPattern(const std::string& pattern, const std::string& name) {
    // fnmatch would want a real dot for "*.*"; as "*" it also takes names without an extension.
    const std::string effective = pattern == "*.*" ? "*" : pattern;
    return fnmatch(effective.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

// Sorts the names and keeps the first count of them.
void keepFirstSorted(std::vector<std::string>& names, std::size_t count) {
    std::sort(names.begin(), names.end());
    if (names.size() > count) names.resize(count);
}

}  // namespace

int takeDiskError() {
    const int code = pendingError;
    pendingError = 0;
    return code;
}

bool diskErrorPending() {
    return pendingError != 0;
}

void raiseDiskError(int code) {
    if (pendingError == 0) pendingError = code;
}

int dosErrorFromErrno(int error) {
    switch (error) {
        // ENOENT is always "file not found" here; telling a missing directory apart is left to
        // raiseOpenError, which knows the name.
        case ENOENT:
            return dosFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return dosPathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
            return dosAccessDenied;
        case EBADF:
            return dosInvalidHandle;
        case ENOMEM:
            return dosNotEnoughMemory;
        case ENOSPC:
        case EFBIG:
        case EDQUOT:
            return dosWriteFault;
        case EIO:
            return dosReadFault;
        case EMFILE:
        case ENFILE:
            return 4;  // too many open files
        default:
            return 31;  // general failure
    }
}

void openTextFile(TextFile& file, const std::string& name) {
    file = {};
    file.handle = openExisting(name, false);
}

void createTextFile(TextFile& file, const std::string& name) {
    // Reset before the check, so that a creation skipped over a waiting error leaves no handle
    // from earlier use.
    file = {};
    if (skip()) return;
    file.handle = handleOf(createRegularFile(name), name, "wb");
}

bool textFileAtEnd(TextFile& file) {
    // A file that failed to open counts as ended, so a loop that reads until the end stops at
    // once.
    if (file.handle == nullptr) return true;
    if (file.ended) return true;
    const int c = peekByte(file);
    // ended is kept, so nothing after an end-of-file character is read, even if more bytes follow.
    // A read error looks like the end here; readTextLine is what reports it.
    if (c < 0 || c == endOfFileCharacter) file.ended = true;
    return file.ended;
}

std::string readTextLine(TextFile& file, std::size_t maxLength) {
    if (skip()) return {};
    if (file.handle == nullptr) {
        raiseDiskError(dosFileNotOpen);
        return {};
    }
    std::string raw;
    // A maxLength of 10 keeps up to 40 raw bytes, enough for ten characters of the longest form.
    // What exceeds this is passed over without being stored.
    const std::size_t keep = maxLength * bytesPerCharacter;
    bool cut = false;
    while (!file.ended) {
        if (peekByte(file) < 0) {
            file.ended = true;
            break;
        }
        const char* begin = file.block.data() + file.position;
        const char* end = file.block.data() + file.filled;
        const char* stop = firstLineEnd(begin, end);
        const std::size_t length = static_cast<std::size_t>(stop - begin);
        // Falls to 0 once keep bytes are stored; the min prevents the unsigned subtraction from
        // wrapping.
        const std::size_t room = keep - std::min(keep, raw.size());
        raw.append(begin, std::min(length, room));
        if (length > room) cut = true;
        // Advances over the full stretch, including bytes not kept, so that the next call starts
        // at the next line and not in the rest of a long one.
        file.position += length;
        // No mark in this block: the line goes on in the next one, which peekByte loads.
        if (stop == end) continue;
        ++file.position;
        if (*stop == endOfFileCharacter) {
            file.ended = true;
        } else if (*stop == '\r' && peekByte(file) == '\n') {
            ++file.position;
        }
        break;
    }
    // peekByte returns -1 for both end and error, so the stream has to be asked. The part read so
    // far is still returned.
    if (std::ferror(file.handle)) raiseDiskError(dosReadFault);
    return decodeLine(std::move(raw), cut, maxLength);
}

void writeTextLine(TextFile& file, std::string_view cp437) {
    if (skip()) return;
    if (file.handle == nullptr) {
        raiseDiskError(dosFileNotOpen);
        return;
    }
    const std::string text = cp437ToUtf8Text(cp437) + "\n";
    // The stream buffers, so a full disk may not show here but only when closeTextFile flushes.
    if (std::fwrite(text.data(), 1, text.size(), file.handle) != text.size()) raiseFromErrno();
}

void closeTextFile(TextFile& file) {
    if (file.handle == nullptr) return;
    // Runs even while an error waits, so the handle is not leaked; raiseDiskError then keeps the
    // earlier code.
    if (std::fclose(file.handle) != 0) raiseFromErrno();
    file.handle = nullptr;
}

void openWordFile(WordFile& file, const std::string& name) {
    file = {};
    // finalName stays empty, which tells closeWordFile that this file is changed in place and has
    // nothing to rename.
    file.handle = openExisting(name, true);
}

void openWordFileForReading(WordFile& file, const std::string& name) {
    file = {};
    file.handle = openExisting(name, false);
}

void createWordFile(WordFile& file, const std::string& name) {
    file = {};
    if (skip()) return;
    // Clears replacements that earlier runs left for this name before adding a new one.
    removeLeftReplacements(name);
    std::string temporary;
    const int fd = createReplacement(name, temporary);
    if (fd < 0) {
        raiseOpenError(name, errno);
        return;
    }
    file.handle = fdopen(fd, "wb");
    if (file.handle == nullptr) {
        // The error is recorded first, since close and unlink may change errno.
        raiseFromErrno();
        close(fd);
        unlink(temporary.c_str());
        return;
    }
    // Set only once the handle exists: a non-empty finalName is what marks the file as created for
    // closeWordFile.
    file.finalName = name;
    file.temporaryName = temporary;
}

std::int16_t readWord(WordFile& file) {
    if (skip()) return 0;
    if (file.handle == nullptr) {
        raiseDiskError(dosFileNotOpen);
        return 0;
    }
    unsigned char bytes[2];
    if (std::fread(bytes, 1, 2, file.handle) != 2) {
        // A single leftover byte also counts as reading past the end. The 0 returned could equally
        // be a stored word, so the caller must look at the pending error to tell them apart.
        raiseDiskError(std::ferror(file.handle) ? dosReadFault : dosReadPastEnd);
        return 0;
    }
    // The low byte comes first: 34 12 gives 0x1234, and FF FF gives -1.
    return static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
}

void writeWord(WordFile& file, std::int16_t word) {
    if (skip()) return;
    if (file.handle == nullptr) {
        raiseDiskError(dosFileNotOpen);
        return;
    }
    // Split as unsigned so that the shift brings in no sign bits: -2 is written as FE FF.
    const auto value = static_cast<std::uint16_t>(word);
    const unsigned char bytes[2] = {static_cast<unsigned char>(value & 0xFF),
                                    static_cast<unsigned char>(value >> 8)};
    if (std::fwrite(bytes, 1, 2, file.handle) != 2) raiseFromErrno();
}

void closeWordFile(WordFile& file) {
    if (file.handle == nullptr) return;
    const bool created = !file.finalName.empty();
    bool failed = false;
    // With an error waiting, even one from another file, the replacement is not put in place and
    // the old file stays as it was.
    if (created && !skip()) {
        // The data must reach the disk before the rename; otherwise a crash could leave the final
        // name on a file whose content was never written.
        if (std::fflush(file.handle) != 0 || fsync(fileno(file.handle)) != 0) {
            raiseFromErrno();
            failed = true;
        }
    }
    // The replacement is put in place while it is still open: its lock keeps another
    // instance's clean-up away until then.
    if (created && !failed && !skip() &&
        std::rename(file.temporaryName.c_str(), file.finalName.c_str()) != 0) {
        raiseFromErrno();
        failed = true;
    }
    // Reached with an error only when the rename did not happen, so the temporary name is still
    // there to remove. After a successful rename neither condition holds.
    if (created && (failed || skip())) unlink(file.temporaryName.c_str());
    // Closing comes last because it also gives up the lock on the replacement.
    if (std::fclose(file.handle) != 0 && !failed) raiseFromErrno();
    file.handle = nullptr;
}

bool fileExists(const std::string& name) {
    struct stat info {};
    // A directory counts as existing too, and a name that can't be examined counts as missing.
    return stat(name.c_str(), &info) == 0;
}

std::vector<std::string> findFiles(const std::string& pattern, std::size_t maxCount) {
    const auto slash = pattern.rfind('/');
    // The trailing slash is kept so that directory + name forms a path; without a slash the search
    // runs in the current directory.
    const std::string directory = slash == std::string::npos ? "." : pattern.substr(0, slash + 1);
    const std::string wildcard = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    std::vector<std::string> names;
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // Leaves out "." and ".." and also the hidden replacements of createReplacement.
        if (name.empty() || name[0] == '.') continue;
        if (!matchesPattern(wildcard, name)) continue;
        struct stat info {};
        const std::string path = slash == std::string::npos ? name : directory + name;
        // The type comes from stat, so links are judged by their target and directories are left
        // out.
        if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        names.push_back(name);
        // Keeps the list below twice maxCount. With a limit of 2 and c, a, d, b read, it is cut to
        // a, b at the fourth name.
        if (names.size() >= 2 * maxCount) keepFirstSorted(names, maxCount);
    }
    closedir(dir);
    keepFirstSorted(names, maxCount);
    return names;
}

std::string expandPath(const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    char buffer[PATH_MAX];
    // Without a current directory to prepend, the name is returned unchanged.
    if (getcwd(buffer, sizeof buffer) == nullptr) return name;
    std::string path = buffer;
    // The root directory already ends in a slash, and a second one would give "//name".
    if (path.back() != '/') path += '/';
    return path + name;
}
