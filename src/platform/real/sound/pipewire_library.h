// PipeWire's client library, loaded the first time it is needed.
#pragma once

#include <pipewire/pipewire.h>

#include "platform/real/process/shared_library.h"

#define ZAM_PIPEWIRE_FUNCTIONS(F)  \
    F(pw_context_connect)          \
    F(pw_context_destroy)          \
    F(pw_context_new)              \
    F(pw_core_disconnect)          \
    F(pw_deinit)                   \
    F(pw_init)                     \
    F(pw_properties_free)          \
    F(pw_properties_new)           \
    F(pw_stream_add_listener)      \
    F(pw_stream_connect)           \
    F(pw_stream_destroy)           \
    F(pw_stream_get_time_n)        \
    F(pw_stream_new)               \
    F(pw_stream_dequeue_buffer)    \
    F(pw_stream_queue_buffer)      \
    F(pw_stream_set_active)        \
    F(pw_stream_update_properties) \
    F(pw_thread_loop_destroy)      \
    F(pw_thread_loop_get_loop)     \
    F(pw_thread_loop_lock)         \
    F(pw_thread_loop_new)          \
    F(pw_thread_loop_start)        \
    F(pw_thread_loop_stop)         \
    F(pw_thread_loop_unlock)

namespace pipewire {
ZAM_PIPEWIRE_FUNCTIONS(ZAM_LIBRARY_POINTER)
bool load();  // false when the library or one of its functions is missing
}  // namespace pipewire
