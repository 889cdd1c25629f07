/*
 * Binds the listed PortAudio functions once and keeps the result.
 */
#include "platform/real/sound/portaudio_library.h"

bool portaudio::load() {
    static SharedLibrary library{"libportaudio.so.2"};
    static const bool loaded = true ZAM_PORTAUDIO_FUNCTIONS(ZAM_LIBRARY_BIND);
    return loaded;
}
