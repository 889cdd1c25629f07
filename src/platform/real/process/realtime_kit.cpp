/*
 * Asks RealtimeKit over the system D-Bus to give a thread real-time scheduling, and returns an
 * empty string on success or the reason for the failure. The entry point loads libdbus first,
 * since the calls go through its loaded pointers, then opens a private connection, reads the
 * service's priority and CPU time limits, lowers the process's own limit and only then makes the
 * request. SystemBus owns the connection and the last error, from which the failure texts are
 * built.
 */
#include "platform/real/process/realtime_kit.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <optional>

#include "platform/real/process/dbus_library.h"

namespace {

constexpr const char* service = "org.freedesktop.RealtimeKit1";
constexpr const char* objectPath = "/org/freedesktop/RealtimeKit1";
constexpr const char* propertiesInterface = "org.freedesktop.DBus.Properties";
constexpr int replyTimeoutMs = 1000;
// RealtimeKit's own default, for a service that does not tell its limit.
constexpr std::int64_t defaultRealTimeLimitUs = 200'000;

// A private connection, so that closing it touches no one else's.
struct SystemBus {
    DBusConnection* connection = nullptr;
    DBusError error{};
    SystemBus() {
        dbus::dbus_error_init(&error);
        connection = dbus::dbus_bus_get_private(DBUS_BUS_SYSTEM, &error);
        // libdbus ends the process by default when a bus connection drops; a lost bus must not do
        // that here.
        if (connection != nullptr) dbus::dbus_connection_set_exit_on_disconnect(connection, false);
    }
    ~SystemBus() {
        if (connection != nullptr) {
            // A private connection must be closed before its last reference is dropped.
            dbus::dbus_connection_close(connection);
            dbus::dbus_connection_unref(connection);
        }
        dbus::dbus_error_free(&error);
    }
    SystemBus(const SystemBus&) = delete;
    SystemBus& operator=(const SystemBus&) = delete;

    // The reply, or nullptr with the error kept.
    DBusMessage* call(DBusMessage* message) {
        if (message == nullptr) return nullptr;  // out of memory
        // Empties the error of an earlier call, as libdbus expects an unset one; errorText and
        // serviceMissing thus speak of the latest call sent.
        dbus::dbus_error_free(&error);
        DBusMessage* reply = dbus::dbus_connection_send_with_reply_and_block(
            connection, message, replyTimeoutMs, &error);
        // The message is released here whatever the outcome, so callers hand over a fresh one and
        // own only the reply.
        dbus::dbus_message_unref(message);
        return reply;
    }

    bool serviceMissing() {
        return dbus::dbus_error_has_name(&error, DBUS_ERROR_SERVICE_UNKNOWN) ||
               dbus::dbus_error_has_name(&error, DBUS_ERROR_NAME_HAS_NO_OWNER);
    }

    std::string errorText() const {
        return error.message != nullptr ? error.message : "no reason given";
    }
};

// A call to RealtimeKit's object with its arguments as dbus_message_append_args takes them;
// nullptr when the library cannot make it (out of memory).
DBusMessage* methodCall(const char* interface, const char* method, int firstType, ...) {
    DBusMessage* message =
        dbus::dbus_message_new_method_call(service, objectPath, interface, method);
    if (message == nullptr) return nullptr;
    va_list arguments;
    va_start(arguments, firstType);
    // The list must end in DBUS_TYPE_INVALID, and each basic value is passed by its address.
    const bool appended = dbus::dbus_message_append_args_valist(message, firstType, arguments);
    va_end(arguments);
    if (appended) return message;
    dbus::dbus_message_unref(message);
    return nullptr;
}

// One of RealtimeKit's integer properties; nothing when the call fails.
std::optional<std::int64_t> property(SystemBus& bus, const char* name) {
    const char* interface = service;
    DBusMessage* reply =
        bus.call(methodCall(propertiesInterface, "Get", DBUS_TYPE_STRING, &interface,
                            DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID));
    if (reply == nullptr) return std::nullopt;
    std::optional<std::int64_t> value;
    DBusMessageIter variant, inside;
    if (dbus::dbus_message_iter_init(reply, &variant) &&
        dbus::dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_VARIANT) {
        // Get wraps the value in a variant, so the integer is one level down. Either width is
        // accepted; any other type leaves value empty.
        dbus::dbus_message_iter_recurse(&variant, &inside);
        const int type = dbus::dbus_message_iter_get_arg_type(&inside);
        if (type == DBUS_TYPE_INT32) {
            std::int32_t v = 0;
            dbus::dbus_message_iter_get_basic(&inside, &v);
            value = v;
        } else if (type == DBUS_TYPE_INT64) {
            std::int64_t v = 0;
            dbus::dbus_message_iter_get_basic(&inside, &v);
            value = v;
        }
    }
    dbus::dbus_message_unref(reply);
    return value;
}

// RealtimeKit grants real-time only to a process that a runaway thread cannot freeze: one
// whose real-time CPU limit is at most its own (RLIM_INFINITY is the largest value).
bool limitRealTimeCpu(std::int64_t limitUs) {
    rlimit limit{};
    if (getrlimit(RLIMIT_RTTIME, &limit) != 0) return false;
    // Limits are only lowered: with none set and limitUs 200000, hard and soft both become 200000,
    // while a soft limit of 50000 stays. An unprivileged process cannot raise the hard limit
    // again.
    limit.rlim_max = std::min(limit.rlim_max, static_cast<rlim_t>(limitUs));
    limit.rlim_cur = std::min(limit.rlim_cur, limit.rlim_max);
    return setrlimit(RLIMIT_RTTIME, &limit) == 0;
}

}  // namespace

std::string makeThreadRealTimeThroughRealtimeKit(long threadId, int priority) {
    if (!dbus::load()) return "the D-Bus library libdbus-1 is missing";
    SystemBus bus;
    if (bus.connection == nullptr) return "no system bus answers (" + bus.errorText() + ")";
    const std::optional<std::int64_t> highest = property(bus, "MaxRealtimePriority");
    if (!highest) {
        return bus.serviceMissing() ? "RealtimeKit does not run on the system bus"
                                    : "RealtimeKit does not answer (" + bus.errorText() + ")";
    }
    const std::int64_t limitUs = property(bus, "RTTimeUSecMax").value_or(defaultRealTimeLimitUs);
    if (!limitRealTimeCpu(limitUs)) return "the real-time CPU limit cannot be set";
    const auto thread = static_cast<dbus_uint64_t>(threadId);
    // A priority above the service's maximum is cut to it: 20 asked with a maximum of 10 sends 10.
    const auto granted = static_cast<dbus_uint32_t>(std::min<std::int64_t>(priority, *highest));
    DBusMessage* reply =
        bus.call(methodCall(service, "MakeThreadRealtime", DBUS_TYPE_UINT64, &thread,
                            DBUS_TYPE_UINT32, &granted, DBUS_TYPE_INVALID));
    if (reply == nullptr) return "RealtimeKit refused it (" + bus.errorText() + ")";
    dbus::dbus_message_unref(reply);
    return "";
}
