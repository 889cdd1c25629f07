// Libraries the program loads the first time it needs them (the sound systems' and the print
// server's), so that it starts, and answers --version, without loading them. Each library's
// functions are pointers of the library functions' own types, in a namespace named for it,
// bound all at once.
#pragma once

#include <dlfcn.h>

struct SharedLibrary {
    const char* soname;
    void* handle = nullptr;
    bool tried = false;
};

void* librarySymbol(SharedLibrary& library, const char* name);  // nullptr when missing

template <typename F>
bool bindFunction(SharedLibrary& library, F*& function, const char* name) {
    function = reinterpret_cast<F*>(librarySymbol(library, name));
    return function != nullptr;
}

// For a list of functions LIST(F): the pointers in the library's namespace, and their binding.
#define ZAM_LIBRARY_POINTER(name) inline decltype(&::name) name = nullptr;
#define ZAM_LIBRARY_BIND(name) &&bindFunction(library, name, #name)
