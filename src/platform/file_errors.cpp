#include "platform/file_errors.h"

#include <unistd.h>

#include <cerrno>

#include "platform/safe_open.h"

namespace {

int pendingError = 0;

}  // namespace

int takeDiskError() {
    const int code = pendingError;
    pendingError = 0;
    return code;
}

bool diskErrorPending() {
    return pendingError != 0;
}

void raiseDiskError(int code) {
    if (pendingError == 0) pendingError = code;
}

int dosErrorFromErrno(int error) {
    switch (error) {
        case ENOENT:
            return dosFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return dosPathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
            return dosAccessDenied;
        case EBADF:
            return dosInvalidHandle;
        case ENOMEM:
            return dosNotEnoughMemory;
        case ENOSPC:
        case EFBIG:
        case EDQUOT:
            return dosWriteFault;
        case EIO:
            return dosReadFault;
        case EMFILE:
        case ENFILE:
            return 4;  // too many open files
        default:
            return 31;  // general failure
    }
}

// Opening or creating a name: a missing file whose directory is missing too (or was removed
// while the program ran in it) is "path not found", as DOS tells them apart.
void raiseOpenError(const std::string& name, int error) {
    const auto slash = name.rfind('/');
    const std::string directory = slash == std::string::npos ? "."
                                  : slash == 0               ? "/"
                                                             : name.substr(0, slash);
    if (error == ENOENT && !directoryInUse(directory)) {
        raiseDiskError(dosPathNotFound);
        return;
    }
    raiseDiskError(dosErrorFromErrno(error));
}

void raiseDiskErrorFromErrno() {
    raiseDiskError(dosErrorFromErrno(errno));
}

// Only a regular file is opened; a directory, FIFO or device is refused like a
// write-protected file.
std::FILE* handleOfOpened(const OpenedFile& opened, const std::string& name, const char* mode) {
    if (opened.notRegular) {
        raiseDiskError(dosAccessDenied);
        return nullptr;
    }
    if (opened.fd < 0) {
        raiseOpenError(name, opened.error);
        return nullptr;
    }
    std::FILE* handle = fdopen(opened.fd, mode);
    if (handle == nullptr) {
        raiseDiskErrorFromErrno();
        close(opened.fd);
    }
    return handle;
}

std::FILE* openExistingFile(const std::string& name, bool forWriting) {
    if (diskErrorPending()) return nullptr;
    return handleOfOpened(openRegularFile(name, forWriting), name, forWriting ? "r+b" : "rb");
}
