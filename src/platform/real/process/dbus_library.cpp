/*
 * Opens libdbus on the first call and keeps that result for later ones.
 */
#include "platform/real/process/dbus_library.h"

bool dbus::load() {
    static SharedLibrary library{"libdbus-1.so.3"};
    static const bool loaded = true ZAM_DBUS_FUNCTIONS(ZAM_LIBRARY_BIND);
    return loaded;
}
