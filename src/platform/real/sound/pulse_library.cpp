/*
 * Binds the listed PulseAudio functions once and keeps the result.
 */
#include "platform/real/sound/pulse_library.h"

bool pulse::load() {
    static SharedLibrary library{"libpulse.so.0"};
    static const bool loaded = true ZAM_PULSE_FUNCTIONS(ZAM_LIBRARY_BIND);
    return loaded;
}
