// The DOS error channel of the program's files: the first failed operation's DOS error number
// is kept, later operations are skipped until the program takes the error (reportDiskError).
#pragma once

#include <cstdio>
#include <string>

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

// For the file layer's own files: the error of errno raised; a failed open's error, a missing
// directory as "path not found"; an opened name as a handle (refused when it is no regular
// file); an existing file opened, unless an error waits.
struct OpenedFile;
void raiseDiskErrorFromErrno();
void raiseOpenError(const std::string& name, int error);
std::FILE* handleOfOpened(const OpenedFile& opened, const std::string& name, const char* mode);
std::FILE* openExistingFile(const std::string& name, bool forWriting);
