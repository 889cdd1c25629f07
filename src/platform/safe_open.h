// Opening only what is a regular file. A FIFO would block the open or the first read, a device
// can feed without end (/dev/zero) or act on being opened: such names are refused before a
// byte is read. For the platform's own files; the program reaches files through files.h.
#pragma once

#include <cstddef>
#include <string>

struct OpenedFile {
    int fd = -1;              // the open file, or -1
    int error = 0;            // errno of a failed open
    bool notRegular = false;  // the name exists but is a directory, FIFO, device or socket
};

// Whether a file's mode lets anyone write it: one that does not is write-protected, for root too.
bool writePermitted(unsigned mode);

// An existing file, read-only or for reading and writing (a write-protected file is refused
// with EACCES).
OpenedFile openRegularFile(const std::string& path, bool forWriting);
// A symbolic link at a path the program keeps for itself (its log, the practice history) is
// not followed: it may point anywhere, a system file included. The open then fails with ELOOP.
enum class LinkAtPath { follow, refuse };

// For writing: an existing regular file is emptied, a missing one created.
OpenedFile createRegularFile(const std::string& path, LinkAtPath link = LinkAtPath::follow);
// For reading and appending, a link refused: an existing regular file is kept, a missing one
// created with mode.
OpenedFile appendRegularFile(const std::string& path, unsigned mode);

// A directory that can hold new files: it exists and was not removed while in use (a removed
// working directory still answers stat, with no links left).
bool directoryInUse(const std::string& path);
