#include "platform/real/process/realtime_kit.h"

#include <dbus/dbus.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/real/sound/device_stream.h"
#include "support/processes.h"
#include "support/scratch_dir.h"
#include "support/unprivileged.h"

namespace {

constexpr const char* service = "org.freedesktop.RealtimeKit1";
constexpr int busStartMs = 5000;

// A bus anyone may use, standing in for the system bus.
constexpr const char* busConfig = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <listen>unix:path=@SOCKET@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)";

// What a RealtimeKit stand-in grants: as the real one, a thread at most at its highest
// priority, in a process whose hard real-time CPU limit is at most its own.
struct Grants {
    int highestPriority;
    std::int64_t limitUs;
};

std::optional<long long> hardRealTimeLimitUs(dbus_uint64_t thread) {
    std::ifstream limits("/proc/" + std::to_string(thread) + "/limits");
    for (std::string line; std::getline(limits, line);) {
        if (line.rfind("Max realtime timeout", 0) != 0) continue;
        std::istringstream fields(line.substr(std::strlen("Max realtime timeout")));
        std::string soft, hard;
        fields >> soft >> hard;
        if (hard == "unlimited") return std::nullopt;
        return std::atoll(hard.c_str());
    }
    return std::nullopt;
}

DBusMessage* propertyReply(DBusMessage* call, const Grants& grants) {
    const char* interface = nullptr;
    const char* name = nullptr;
    if (!dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name,
                               DBUS_TYPE_INVALID))
        return dbus_message_new_error(call, DBUS_ERROR_INVALID_ARGS, "no property named");
    DBusMessage* reply = dbus_message_new_method_return(call);
    DBusMessageIter out, variant;
    dbus_message_iter_init_append(reply, &out);
    if (std::string(name) == "MaxRealtimePriority") {
        const dbus_int32_t v = grants.highestPriority;
        dbus_message_iter_open_container(&out, DBUS_TYPE_VARIANT, "i", &variant);
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_INT32, &v);
    } else {
        const dbus_int64_t v = grants.limitUs;
        dbus_message_iter_open_container(&out, DBUS_TYPE_VARIANT, "x", &variant);
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_INT64, &v);
    }
    dbus_message_iter_close_container(&out, &variant);
    return reply;
}

DBusMessage* makeRealTimeReply(DBusMessage* call, const Grants& grants) {
    dbus_uint64_t thread = 0;
    dbus_uint32_t priority = 0;
    if (!dbus_message_get_args(call, nullptr, DBUS_TYPE_UINT64, &thread, DBUS_TYPE_UINT32,
                               &priority, DBUS_TYPE_INVALID))
        return dbus_message_new_error(call, DBUS_ERROR_INVALID_ARGS, "thread and priority");
    const std::optional<long long> limit = hardRealTimeLimitUs(thread);
    if (!limit || *limit > grants.limitUs || int(priority) > grants.highestPriority)
        return dbus_message_new_error(call, DBUS_ERROR_ACCESS_DENIED, "limit or priority");
    const sched_param realTime{int(priority)};
    if (sched_setscheduler(pid_t(thread), SCHED_RR | SCHED_RESET_ON_FORK, &realTime) != 0)
        return dbus_message_new_error(call, DBUS_ERROR_FAILED, "sched_setscheduler");
    return dbus_message_new_method_return(call);
}

// In a child process of its own: owns RealtimeKit's name, then says so on readyFd.
[[noreturn]] void serveRealtimeKit(const Grants& grants, int readyFd) {
    DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SYSTEM, nullptr);
    if (bus == nullptr || dbus_bus_request_name(bus, service, DBUS_NAME_FLAG_DO_NOT_QUEUE,
                                                nullptr) != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
        _exit(1);
    if (write(readyFd, "r", 1) != 1) _exit(1);
    while (dbus_connection_read_write(bus, -1)) {
        while (DBusMessage* call = dbus_connection_pop_message(bus)) {
            DBusMessage* reply = nullptr;
            if (dbus_message_is_method_call(call, DBUS_INTERFACE_PROPERTIES, "Get")) {
                reply = propertyReply(call, grants);
            } else if (dbus_message_is_method_call(call, service, "MakeThreadRealtime")) {
                reply = makeRealTimeReply(call, grants);
            }
            if (reply != nullptr) {
                dbus_connection_send(bus, reply, nullptr);
                dbus_message_unref(reply);
            }
            dbus_message_unref(call);
        }
    }
    _exit(0);
}

// A private bus as the system bus, and RealtimeKit on it when a test starts one.
class RealtimeKitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!toolInstalled("dbus-daemon")) GTEST_SKIP() << "dbus-daemon not found";
        ASSERT_FALSE(dir_.path().empty());
        chmod(dir_.path().c_str(), 0755);  // the socket, for the unprivileged user too
        std::string config = busConfig;
        const std::string socket = dir_.path() + "/system_bus";
        config.replace(config.find("@SOCKET@"), 8, socket);
        std::ofstream(dir_.path() + "/bus.conf") << config;
        bus_ = spawnChild({"dbus-daemon", "--config-file=" + dir_.path() + "/bus.conf", "--nofork",
                           "--nopidfile"},
                          false, dir_.path() + "/bus.log");
        ASSERT_TRUE(waitUntil([&] { return access(socket.c_str(), F_OK) == 0; }, busStartMs))
            << "the private bus did not start";
        setSystemBus("unix:path=" + socket);
    }
    void TearDown() override {
        stopChild(realtimeKit_, SIGKILL);
        stopChild(bus_);
        if (const char* saved = savedAddress_ ? savedAddress_->c_str() : nullptr) {
            setenv("DBUS_SYSTEM_BUS_ADDRESS", saved, 1);
        } else {
            unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        }
    }
    void setSystemBus(const std::string& address) {
        if (!addressSaved_) {
            if (const char* old = std::getenv("DBUS_SYSTEM_BUS_ADDRESS")) savedAddress_ = old;
            addressSaved_ = true;
        }
        setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
    }
    bool startRealtimeKit(const Grants& grants) {
        stopChild(realtimeKit_, SIGKILL);
        int ready[2];
        if (pipe(ready) != 0) return false;
        realtimeKit_.pid = fork();
        if (realtimeKit_.pid == 0) {
            setpgid(0, 0);  // stopChild ends a group
            close(ready[0]);
            serveRealtimeKit(grants, ready[1]);
        }
        if (realtimeKit_.pid > 0) setpgid(realtimeKit_.pid, realtimeKit_.pid);
        close(ready[1]);
        char c = 0;
        const bool started = realtimeKit_.pid > 0 && read(ready[0], &c, 1) == 1;
        close(ready[0]);
        return started;
    }

    ScratchDir dir_{"zam-rtkit"};
    ChildProcess bus_;
    ChildProcess realtimeKit_;
    bool addressSaved_ = false;
    std::optional<std::string> savedAddress_;
};

// What an unprivileged thread ends with: 0 real-time at `priority` with the limit lowered,
// else which check failed.
int raisedThroughRealtimeKit(int priority, std::int64_t limitUs) {
    if (raiseThreadToRealTime()) return 10;  // the system let it: nothing to ask for
    if (!raiseThreadToRealTimeThroughRealtimeKit(currentThreadId())) return 11;
    if (!runsRealTime()) return 12;
    sched_param granted{};
    if (sched_getparam(0, &granted) != 0 || granted.sched_priority != priority) return 13;
    rlimit limit{};
    if (getrlimit(RLIMIT_RTTIME, &limit) != 0 || limit.rlim_max > rlim_t(limitUs)) return 14;
    return 0;
}

// An ordinary user's audio thread runs real-time, at the program's priority or RealtimeKit's
// highest where that is lower, after the process took RealtimeKit's CPU limit for itself.
TEST_F(RealtimeKitTest, AnOrdinaryUsersThreadIsMadeRealTimeWithinRealtimeKitsLimits) {
    // The stand-in sets another process's scheduling, which needs root.
    if (geteuid() != 0) GTEST_SKIP() << "the RealtimeKit stand-in needs root";
    const struct {
        Grants grants;
        int priority;
    } cases[] = {
        {{20, 200'000}, audioThreadPriority},
        {{2, 50'000}, 2},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(startRealtimeKit(c.grants));
        EXPECT_EQ(
            runUnprivileged([&] { return raisedThroughRealtimeKit(c.priority, c.grants.limitUs); }),
            0)
            << "RealtimeKit's highest priority " << c.grants.highestPriority;
    }
}

// Without RealtimeKit, or without a system bus, the answer says which. Each in a process of
// its own: the D-Bus library keeps the bus address it read first.
TEST_F(RealtimeKitTest, WithoutRealtimeKitOrABusTheReasonIsGiven) {
    const struct {
        const char* socket;  // the private bus's when empty
        const char* reason;  // how it begins
    } cases[] = {
        {"", "RealtimeKit does not run on the system bus"},
        {"/no_bus_here", "no system bus answers"},
    };
    for (const auto& c : cases) {
        if (*c.socket != 0) setSystemBus("unix:path=" + dir_.path() + c.socket);
        EXPECT_EQ(runUnprivileged([&] {
                      const std::string why = makeThreadRealTimeThroughRealtimeKit(
                          currentThreadId(), audioThreadPriority);
                      return why.rfind(c.reason, 0) == 0 ? 0 : 1;
                  }),
                  0)
            << c.reason;
    }
}

}  // namespace
