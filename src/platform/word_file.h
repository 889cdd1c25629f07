// Word files (little-endian 16-bit words): saved whole through a replacement put in place
// atomically.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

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
