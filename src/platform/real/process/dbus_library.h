// D-Bus's client library, loaded the first time it is needed (for RealtimeKit).
#pragma once

#include <dbus/dbus.h>

#include "platform/real/process/shared_library.h"

#define ZAM_DBUS_FUNCTIONS(F)                    \
    F(dbus_bus_get_private)                      \
    F(dbus_connection_close)                     \
    F(dbus_connection_send_with_reply_and_block) \
    F(dbus_connection_set_exit_on_disconnect)    \
    F(dbus_connection_unref)                     \
    F(dbus_error_free)                           \
    F(dbus_error_has_name)                       \
    F(dbus_error_init)                           \
    F(dbus_message_append_args_valist)           \
    F(dbus_message_iter_get_arg_type)            \
    F(dbus_message_iter_get_basic)               \
    F(dbus_message_iter_init)                    \
    F(dbus_message_iter_recurse)                 \
    F(dbus_message_new_method_call)              \
    F(dbus_message_unref)

namespace dbus {
ZAM_DBUS_FUNCTIONS(ZAM_LIBRARY_POINTER)
bool load();  // false when the library or one of its functions is missing
}  // namespace dbus
