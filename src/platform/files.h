// Files of the current directory with a pending DOS error: the first failed operation's DOS
// error number is kept, later operations are skipped until the program takes the error
// (reportDiskError). Text files are UTF-8 on disk and CP437 in the program; word files are
// little-endian 16-bit words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

constexpr int dosFileNotFound = 2;
constexpr int dosPathNotFound = 3;
constexpr int dosAccessDenied = 5;
constexpr int dosInvalidHandle = 6;
constexpr int dosNotEnoughMemory = 8;
constexpr int dosWriteFault = 29;
constexpr int dosReadFault = 30;
constexpr int dosReadPastEnd = 100;
constexpr int dosFileNotOpen = 103;

int takeDiskError();  // the pending code, 0 if none; clears it
bool diskErrorPending();
void raiseDiskError(int code);  // keeps the first code until it is taken
int dosErrorFromErrno(int error);

struct TextFile {
    std::FILE* handle = nullptr;
    bool ended = false;  // end of the file, or the end-of-file character 26 was read
    // Read ahead in blocks, so that finding the end of a very long line is a fast scan.
    std::vector<char> block;
    std::size_t position = 0;
    std::size_t filled = 0;
    bool started = false;  // the byte order mark of a UTF-8 file has been looked for
};

void openTextFile(TextFile& file, const std::string& name);    // for reading
void createTextFile(TextFile& file, const std::string& name);  // for writing, replacing
bool textFileAtEnd(TextFile& file);
// One line (ended by CR LF, LF or CR), decoded to CP437 and cut to maxLength characters; the
// rest of a longer line is skipped without being held in memory. Each line is UTF-8 when it is
// valid UTF-8, else CP437 bytes; a UTF-8 byte order mark at the start of the file is skipped.
std::string readTextLine(TextFile& file, std::size_t maxLength);
void writeTextLine(TextFile& file, std::string_view cp437);
void closeTextFile(TextFile& file);

struct WordFile {
    std::FILE* handle = nullptr;
    std::string finalName;  // set for a created file: the temporary is renamed to it on close
    std::string temporaryName;
};

void openWordFile(WordFile& file, const std::string& name);  // an existing file, read and write
void openWordFileForReading(WordFile& file, const std::string& name);  // read-only files too
// Creates the file's replacement (removing what earlier saves left behind); closeWordFile puts
// it in place atomically, so a failed or interrupted save leaves the old file whole. The
// replacement keeps the old file's mode (and owner, where the program may give it); a
// write-protected file is refused, for root too.
void createWordFile(WordFile& file, const std::string& name);
std::int16_t readWord(WordFile& file);  // 0 when skipped or past the end
void writeWord(WordFile& file, std::int16_t word);
void closeWordFile(WordFile& file);
// Removes the replacements of name that earlier saves left behind (a program killed during its
// save); one that a running save is writing is left alone.
void removeLeftReplacements(const std::string& name);

bool fileExists(const std::string& name);
// Regular, non-hidden files of the directory part of the pattern whose names match its
// wildcard (* and ?, case-insensitive; "*.*" matches every name), sorted, names as stored.
// With more matches than maxCount, the first maxCount names of the sorted order.
std::vector<std::string> findFiles(const std::string& pattern, std::size_t maxCount = 100000);
std::string expandPath(const std::string& name);  // the full path of a name
