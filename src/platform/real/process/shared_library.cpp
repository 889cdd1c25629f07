/*
 * Opens a library at its first symbol lookup and keeps the handle.
 */
#include "platform/real/process/shared_library.h"

void* librarySymbol(SharedLibrary& library, const char* name) {
    if (!library.tried) {
        // Stays set when dlopen fails, so later lookups don't retry.
        library.tried = true;
        library.handle = dlopen(library.soname, RTLD_NOW | RTLD_LOCAL);
    }
    return library.handle != nullptr ? dlsym(library.handle, name) : nullptr;
}
