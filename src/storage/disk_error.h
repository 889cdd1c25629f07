// The disk-error report that ends every file operation of the program.
#pragma once

#include <string>

// The message shown for a DOS error number, in CP437.
std::string diskErrorMessage(int code);

// Takes the pending file error into fileStatus; when it is not 0, shows the error number and
// its message and waits for a key (read and consumed; lastKey is left alone).
void reportDiskError();
