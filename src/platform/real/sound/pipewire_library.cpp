/*
 * Binds the listed PipeWire functions once and remembers whether that worked.
 */
#include "platform/real/sound/pipewire_library.h"

bool pipewire::load() {
    static SharedLibrary library{"libpipewire-0.3.so.0"};
    static const bool loaded = true ZAM_PIPEWIRE_FUNCTIONS(ZAM_LIBRARY_BIND);
    return loaded;
}
