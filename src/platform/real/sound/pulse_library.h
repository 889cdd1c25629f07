// PulseAudio's client library, loaded the first time it is needed.
#pragma once

#include <pulse/pulseaudio.h>

#include "platform/real/process/shared_library.h"

// The one list of PulseAudio functions the program calls through `pulse::`. It is expanded twice,
// below with ZAM_LIBRARY_POINTER and in load() with ZAM_LIBRARY_BIND, so a new function needs just
// one entry here. An entry the installed library lacks makes load() return false, and
// openPulseStream then gives up before connecting.
#define ZAM_PULSE_FUNCTIONS(F)          \
    F(pa_context_connect)               \
    F(pa_context_disconnect)            \
    F(pa_context_get_state)             \
    F(pa_context_new)                   \
    F(pa_context_unref)                 \
    F(pa_operation_unref)               \
    F(pa_stream_begin_write)            \
    F(pa_stream_connect_playback)       \
    F(pa_stream_cork)                   \
    F(pa_stream_disconnect)             \
    F(pa_stream_get_buffer_attr)        \
    F(pa_stream_get_device_name)        \
    F(pa_stream_get_latency)            \
    F(pa_stream_get_state)              \
    F(pa_stream_new)                    \
    F(pa_stream_set_buffer_attr)        \
    F(pa_stream_set_underflow_callback) \
    F(pa_stream_set_write_callback)     \
    F(pa_stream_unref)                  \
    F(pa_stream_write)                  \
    F(pa_threaded_mainloop_free)        \
    F(pa_threaded_mainloop_get_api)     \
    F(pa_threaded_mainloop_lock)        \
    F(pa_threaded_mainloop_new)         \
    F(pa_threaded_mainloop_start)       \
    F(pa_threaded_mainloop_stop)        \
    F(pa_threaded_mainloop_unlock)

namespace pulse {
// openPulseStream calls load() before it uses any of these names.
ZAM_PULSE_FUNCTIONS(ZAM_LIBRARY_POINTER)
bool load();  // false when the library or one of its functions is missing
}  // namespace pulse
