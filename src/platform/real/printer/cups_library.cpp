/*
 * Opens libcups on the first call and keeps that result for later ones.
 */
#include "platform/real/printer/cups_library.h"

bool cups::load() {
    static SharedLibrary library{"libcups.so.2"};
    static const bool loaded = true ZAM_CUPS_FUNCTIONS(ZAM_LIBRARY_BIND);
    return loaded;
}
