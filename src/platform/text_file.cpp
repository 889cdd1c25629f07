/*
 * Reads and writes text line by line, with UTF-8 on disk and CP437 in memory. Reading goes through
 * peekByte, which refills the file's block, while readTextLine scans that block and moves the
 * position on. Failures go to the shared disk error state; while one is pending, creating, reading
 * and writing do nothing.
 */
#include "platform/text_file.h"

#include <cstring>

#include "platform/file_errors.h"
#include "platform/models/cp437.h"
#include "platform/safe_open.h"

namespace {

constexpr int endOfFileCharacter = 26;
// A UTF-8 character takes at most four bytes; a line keeps no more raw bytes than that.
constexpr std::size_t bytesPerCharacter = 4;
constexpr std::size_t textBlockBytes = 64 * 1024;
constexpr char utf8ByteOrderMark[3] = {'\xEF', '\xBB', '\xBF'};

// Cuts a trailing, incomplete UTF-8 sequence left by the byte limit.
void dropIncompleteTail(std::string& raw) {
    std::size_t i = raw.size();
    int continuation = 0;
    while (i > 0 && continuation < 3 && (static_cast<unsigned char>(raw[i - 1]) & 0xC0) == 0x80) {
        --i;
        ++continuation;
    }
    if (i == 0) return;
    const auto lead = static_cast<unsigned char>(raw[i - 1]);
    // Continuation bytes the lead calls for: a tail of E2 82 needs two and has one, so both bytes
    // are dropped.
    const int needed = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (needed > continuation) raw.resize(i - 1);
}

std::string decodeLine(std::string raw, bool cut, std::size_t maxLength) {
    if (cut) dropIncompleteTail(raw);
    // If the conversion gives no result, the raw bytes are used as they stand.
    std::string line = utf8ToCp437(raw).value_or(raw);
    if (line.size() > maxLength) line.resize(maxLength);
    return line;
}

// The next byte of a text file without taking it; -1 at the end or after a read error.
int peekByte(TextFile& file) {
    // The unread bytes lie between position and filled; a refill overwrites the block.
    if (file.position >= file.filled) {
        if (file.block.empty()) file.block.resize(textBlockBytes);
        file.filled = std::fread(file.block.data(), 1, file.block.size(), file.handle);
        file.position = 0;
        // Only the first fill is checked for the mark. A file holding nothing else counts as
        // empty.
        if (!file.started && file.filled >= sizeof utf8ByteOrderMark &&
            std::memcmp(file.block.data(), utf8ByteOrderMark, sizeof utf8ByteOrderMark) == 0) {
            file.position = sizeof utf8ByteOrderMark;
        }
        file.started = true;
        if (file.position >= file.filled) return -1;
    }
    return static_cast<unsigned char>(file.block[file.position]);
}

// The first line end or end-of-file character in [begin, end), or end.
const char* firstLineEnd(const char* begin, const char* end) {
    const char* stop = end;
    for (const char mark : {'\n', '\r', static_cast<char>(endOfFileCharacter)}) {
        // Each hit shortens the range for the next search, so stop ends at the earliest mark.
        const void* found = std::memchr(begin, mark, static_cast<std::size_t>(stop - begin));
        if (found != nullptr) stop = static_cast<const char*>(found);
    }
    return stop;
}

}  // namespace

void openTextFile(TextFile& file, const std::string& name) {
    file = {};
    file.handle = openExistingFile(name, false);
}

void createTextFile(TextFile& file, const std::string& name) {
    file = {};
    // An existing file is then not emptied, and the handle stays null.
    if (diskErrorPending()) return;
    file.handle = handleOfOpened(createRegularFile(name), name, "wb");
}

bool textFileAtEnd(TextFile& file) {
    if (file.handle == nullptr) return true;
    if (file.ended) return true;
    const int c = peekByte(file);
    // Character 26 ends the text even when bytes follow it.
    if (c < 0 || c == endOfFileCharacter) file.ended = true;
    return file.ended;
}

std::string readTextLine(TextFile& file, std::size_t maxLength) {
    if (diskErrorPending()) return {};
    if (file.handle == nullptr) {
        raiseDiskError(dosFileNotOpen);
        return {};
    }
    std::string raw;
    // A maxLength of 80 keeps up to 320 raw bytes. The rest of a longer line is still consumed, so
    // the next read starts on the next line.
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
        const std::size_t room = keep - std::min(keep, raw.size());
        raw.append(begin, std::min(length, room));
        if (length > room) cut = true;
        file.position += length;
        // The block ran out before the line did; the next round refills it and appends to raw.
        if (stop == end) continue;
        ++file.position;
        if (*stop == endOfFileCharacter) {
            file.ended = true;
        } else if (*stop == '\r' && peekByte(file) == '\n') {
            ++file.position;
        }
        break;
    }
    // A short fread looks the same at the end of the file and after a failure; ferror tells them
    // apart.
    if (std::ferror(file.handle)) raiseDiskError(dosReadFault);
    return decodeLine(std::move(raw), cut, maxLength);
}

void writeTextLine(TextFile& file, std::string_view cp437) {
    if (diskErrorPending()) return;
    if (file.handle == nullptr) {
        raiseDiskError(dosFileNotOpen);
        return;
    }
    const std::string text = cp437ToUtf8Text(cp437) + "\n";
    if (std::fwrite(text.data(), 1, text.size(), file.handle) != text.size())
        raiseDiskErrorFromErrno();
}

void closeTextFile(TextFile& file) {
    if (file.handle == nullptr) return;
    // Closing writes out buffered text, so a full disk may show only here. The handle is cleared
    // either way, as it is invalid after fclose.
    if (std::fclose(file.handle) != 0) raiseDiskErrorFromErrno();
    file.handle = nullptr;
}
