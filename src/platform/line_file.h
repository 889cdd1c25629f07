// Plain UTF-8 files beside the program's DOS file layer (the practice history): these
// operations never raise, skip for or take the pending disk error.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Appends bytes to the file with one write, creating the file (rw-r--r--) when it is missing;
// a new or empty file gets firstLine before them, in the same write. A write that fails part
// way is cut off again, so the file never keeps half a line; a last line without its line end
// is ended first. Returns an empty string on success, else the reason. A name that is no
// regular file (a FIFO, a device) is neither opened for long nor written, and a symbolic link
// at the name is not followed.
std::string appendToFile(const std::string& name, std::string_view firstLine,
                         std::string_view bytes);

// Replaces the file whole with bytes: they are written to a hidden temporary file beside it,
// which is then renamed over it, so a failed or interrupted write leaves the old file whole. The
// replacement keeps the old file's permission bits (rw-r--r-- for a new file). Returns an empty
// string on success, else the system's reason. A name that is no regular file is left alone.
std::string replaceFile(const std::string& name, std::string_view bytes);

enum class LineFileRead { read, missing, failed };

// Calls lineRead for every line of the file (without its LF or CR LF), in blocks, so that any
// number of lines costs the memory of one block. A line longer than maxLength is passed cut
// to maxLength with cut set. A name that is no regular file is failed, unread.
LineFileRead forEachLine(const std::string& name, std::size_t maxLength,
                         const std::function<void(std::string_view line, bool cut)>& lineRead);
