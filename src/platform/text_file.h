// Text files: UTF-8 on disk, CP437 in the program, read ahead in blocks.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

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
