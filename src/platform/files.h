// Files of the current directory with a pending DOS error: the first failed operation's DOS
// error number is kept, later operations are skipped until the program takes the error
// (reportDiskError). Text files are UTF-8 on disk and CP437 in the program; word files are
// little-endian 16-bit words. The program reaches them here; they go to POSIX directly.
#pragma once

#include "platform/directory_search.h"
#include "platform/file_errors.h"
#include "platform/text_file.h"
#include "platform/word_file.h"
