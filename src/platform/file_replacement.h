// A file replaced whole: its replacement is written beside it under a hidden name and renamed
// over it, so that a crash or a full disk leaves the old file whole. For the platform's file
// layer; the program reaches it through files.h.
#pragma once

#include <string>

// Creates the replacement for name and opens it for writing: the mode of the file it replaces
// (and its owner, where the program may set it), else rw-r--r--. A write-protected file is
// refused with EACCES, for root too, although the directory would let it be replaced. The
// replacement stays locked while its descriptor is open, so that another instance's clean-up
// leaves it alone. Returns the descriptor and sets temporaryName, or -1 with errno.
int createReplacement(const std::string& name, std::string& temporaryName);
