#include "support/private_sound_server.h"

#include <dirent.h>
#include <fcntl.h>
#include <pipewire/pipewire.h>
#include <sched.h>
#include <spa/param/audio/format-utils.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/real/process/monotonic_clock.h"
#include "platform/real/sound/pipewire_connection.h"
#include "support/scratch_dir.h"

namespace {

constexpr int serverStartMs = 5000;
// The null sink's clock is unsteady at first: the server counts as started once its monitor
// has delivered this much.
constexpr std::size_t settledSamples = 48000 * 3 / 10;
constexpr std::size_t logLinesShown = 8;
constexpr int serverPriority = 5;
// Room for this long a recording from the start: growing it would copy the samples in the
// capture's real-time thread and hold up the graph.
constexpr std::size_t reservedSamples = std::size_t{48000} * 60 * 40;
constexpr std::size_t reservedArrivals = reservedSamples / 128;
constexpr std::int64_t nsPerSecond = 1'000'000'000;
constexpr std::int64_t sampleRate = 48000;
constexpr std::int16_t markerLevel = 16000;
constexpr int markedCycle = 20;  // well after the stream started
constexpr int markerWaitMs = 3000;
constexpr int markerHeardMs = 200;  // the marked cycle reaches the recording

// Reads the recorder's raw samples as they come and stamps every piece.
void record(int fd, ServerRecording& r) {
    // Carries an odd byte over to the next read, since a pipe may split a sample in two.
    std::vector<char> bytes;
    char buffer[4096];
    // Ends when read() returns 0, once the last writer has closed the pipe, or on an error. The
    // destructor counts on this to join the thread.
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
        // Taken before the lock, so that waiting for a test that reads the recording does not make
        // the piece look late.
        const std::int64_t now = monotonicClockNs();
        const std::lock_guard guard(r.lock);
        bytes.insert(bytes.end(), buffer, buffer + n);
        // With 4095 bytes in hand this gives 2047 samples and leaves one byte for the next round.
        const std::size_t whole = bytes.size() / 2;
        for (std::size_t i = 0; i < whole; ++i) {
            std::int16_t s;
            std::memcpy(&s, &bytes[2 * i], 2);
            r.samples.push_back(s);
        }
        bytes.erase(bytes.begin(), bytes.begin() + static_cast<long>(2 * whole));
        // The count is taken after the append: it is one past the last sample of this piece, which
        // is how arrivalOf() searches it.
        r.arrivals.emplace_back(r.samples.size(), now);
    }
}

// PipeWire as Debian's desktop runs it (its data thread real-time through module-rt, the pulse
// protocol on its main thread at nice -11, the default quanta of 32 .. 2048 frames), in one
// process and without the quantum that Debian's configuration forces on a virtual machine,
// since a student's computer is none; the null sink drives the graph.
const char* const pipeWireConfig = R"(context.properties = {
    core.daemon = true
    core.name = pipewire-0
    default.clock.rate = 48000
    support.dbus = false
}
context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    support.* = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-rt args = { nice.level = -11 } flags = [ ifexists nofail ] }
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-spa-node-factory }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-access args = { } }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-link-factory }
    { name = libpipewire-module-session-manager }
    { name = libpipewire-module-protocol-pulse args = { server.address = [ "unix:native" ] } }
]
context.objects = [
    { factory = spa-node-factory
      args = { factory.name = support.node.driver node.name = Dummy-Driver
               node.group = pipewire.dummy priority.driver = 20000 } }
    { factory = adapter
      args = { factory.name = support.null-audio-sink node.name = zam_bench_null
               media.class = Audio/Sink audio.position = [ MONO ] audio.rate = 48000
               object.linger = true monitor.channel-volumes = true
               node.driver = true priority.driver = 30000 } }
]
)";

std::vector<std::string> serverTools(SoundServerKind kind) {
    if (kind == SoundServerKind::pulseAudio) return {"pulseaudio", "parec"};
    return {"pipewire", "wireplumber", "dbus-run-session"};
}

// The last lines of a server's log, for a reason that is read after its folder is gone.
std::string logEnd(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr) return "";
    std::vector<std::string> lines;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, f) != nullptr) {
        lines.emplace_back(buffer);
        if (lines.size() > logLinesShown) lines.erase(lines.begin());
    }
    std::fclose(f);
    std::string text;
    for (const std::string& line : lines) text += "  " + line;
    return text.empty() ? "" : "; its log ends:\n" + text;
}

// Succeeds when both the write and the close do. The close comes first in the test because it
// flushes the buffer, where a full disk may first show, and because the file must be closed after
// a failed write too.
bool writeFile(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) return false;
    const bool written = std::fputs(text.c_str(), f) >= 0;
    return std::fclose(f) == 0 && written;
}

// WirePlumber's Bluetooth monitor wants systemd-logind, and without it (containers, CI,
// chroots) WirePlumber quits; the null sink needs no Bluetooth, so it is left out. The file
// lies in the server's own configuration folder, read beside the system's.
const char* const noBluetooth = "bluez_monitor.enabled = false\n";

bool writeNoBluetooth(const std::string& configHome) {
    const std::string folder = configHome + "/wireplumber/bluetooth.lua.d";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return writeFile(folder + "/80-zam-no-bluetooth.lua", noBluetooth);
}

// A stream's events: each cycle's buffer goes to `process` of the object connected with it.
template <typename T, void (T::*process)()>
const pw_stream_events& processCalling() {
    static const pw_stream_events events = [] {
        pw_stream_events e{};
        e.version = PW_VERSION_STREAM_EVENTS;
        e.process = [](void* self) { (static_cast<T*>(self)->*process)(); };
        return e;
    }();
    return events;
}

}  // namespace

// PipeWire's own capture of the sink's monitor, each buffer stamped in the library's
// real-time thread as the graph hands it on (no PulseAudio-protocol hop, no 5.3 ms pieces) and
// placed on the sink's clock by the graph's cycle. It asks for a long cycle, so that the graph
// keeps the one the program asks for.
class MonitorCapture {
  public:
    // Holds a reference, so the recording must outlive the capture.
    explicit MonitorCapture(ServerRecording& r) : recording_(r) {}
    MonitorCapture(const MonitorCapture&) = delete;
    MonitorCapture& operator=(const MonitorCapture&) = delete;
    ~MonitorCapture() { closePipeWireConnection(connection_); }

    bool start(const char* sink) {
        return connectPipeWireStream(
            connection_, PW_DIRECTION_INPUT,
            pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Capture",
                              PW_KEY_STREAM_CAPTURE_SINK, "true", PW_KEY_TARGET_OBJECT, sink,
                              PW_KEY_NODE_LATENCY, "1024/48000", nullptr),
            processCalling<MonitorCapture, &MonitorCapture::take>(), this);
    }

  private:
    // The sink drives the graph, and its monitor reaches the streams that read it at the start
    // of the next cycle: what comes now the sink took in the cycle before, which began a piece
    // earlier on its clock.
    void take() {
        pw_buffer* b = pw_stream_dequeue_buffer(connection_.stream);
        if (b == nullptr) return;
        const std::int64_t now = monotonicClockNs();
        pw_time cycle{};
        pw_stream_get_time_n(connection_.stream, &cycle, sizeof cycle);
        const spa_data& d = b->buffer->datas[0];
        if (d.data != nullptr && d.chunk->size > 0) {
            const auto* samples = static_cast<const std::int16_t*>(d.data) +
                                  std::min(d.chunk->offset, d.maxsize) / sizeof(std::int16_t);
            const std::size_t n = std::min(d.chunk->size, d.maxsize) / sizeof(std::int16_t);
            const std::lock_guard guard(recording_.lock);
            recording_.sinkTimes.emplace_back(
                recording_.samples.size(),
                cycle.now - static_cast<std::int64_t>(n) * nsPerSecond / sampleRate);
            recording_.samples.insert(recording_.samples.end(), samples, samples + n);
            recording_.arrivals.emplace_back(recording_.samples.size(), now);
        }
        pw_stream_queue_buffer(connection_.stream, b);
    }

    ServerRecording& recording_;
    PipeWireConnection connection_;
};

// A playback stream that, in one cycle well after it started, plays a single loud sample in
// the middle of its buffer and notes where that sample lies on the graph's clock: that cycle's
// time and the sample's place in it.
class MarkerPlayer {
  public:
    MarkerPlayer() = default;
    MarkerPlayer(const MarkerPlayer&) = delete;
    MarkerPlayer& operator=(const MarkerPlayer&) = delete;
    ~MarkerPlayer() { closePipeWireConnection(connection_); }

    bool start() {
        return connectPipeWireStream(
            connection_, PW_DIRECTION_OUTPUT,
            pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback",
                              PW_KEY_NODE_LATENCY, "128/48000", nullptr),
            processCalling<MarkerPlayer, &MarkerPlayer::play>(), this);
    }
    std::int64_t markedNs() const { return markedNs_.load(); }  // 0 until played

  private:
    void play() {
        pw_buffer* b = pw_stream_dequeue_buffer(connection_.stream);
        if (b == nullptr) return;
        spa_data& d = b->buffer->datas[0];
        std::uint32_t frames = 0;
        if (d.data != nullptr) {
            frames = d.maxsize / sizeof(std::int16_t);
            if (b->requested != 0) frames = std::min<std::uint64_t>(frames, b->requested);
            auto* samples = static_cast<std::int16_t*>(d.data);
            std::fill(samples, samples + frames, std::int16_t{0});
            if (++cycles_ == markedCycle) {
                pw_time cycle{};
                pw_stream_get_time_n(connection_.stream, &cycle, sizeof cycle);
                samples[frames / 2] = markerLevel;
                markedNs_.store(cycle.now + frames / 2 * nsPerSecond / sampleRate);
            }
        }
        d.chunk->offset = 0;
        d.chunk->stride = sizeof(std::int16_t);
        d.chunk->size = frames * sizeof(std::int16_t);
        pw_stream_queue_buffer(connection_.stream, b);
    }

    PipeWireConnection connection_;
    int cycles_ = 0;  // the data thread's own
    std::atomic<std::int64_t> markedNs_{0};
};

std::string soundServerName(SoundServerKind kind) {
    return kind == SoundServerKind::pulseAudio ? "PulseAudio" : "PipeWire";
}

// Finds the first piece whose end count lies beyond the sample. With pieces ending at 128 and 256,
// sample 127 belongs to the first, 128 to the second, and 256 gives -1. It takes no lock itself,
// so the caller must hold it while the recorder runs.
std::int64_t ServerRecording::arrivalOf(std::size_t sample) const {
    const auto it = std::upper_bound(arrivals.begin(), arrivals.end(), sample,
                                     [](std::size_t s, const auto& a) { return s < a.first; });
    return it != arrivals.end() ? it->second : -1;
}

std::int64_t ServerRecording::atSinkOf(std::size_t sample) const {
    const auto it = std::upper_bound(sinkTimes.begin(), sinkTimes.end(), sample,
                                     [](std::size_t s, const auto& t) { return s < t.first; });
    if (it == sinkTimes.begin()) return -1;
    const auto& [first, ns] = *std::prev(it);
    return ns + static_cast<std::int64_t>(sample - first) * nsPerSecond / sampleRate;
}

PrivateSoundServer::PrivateSoundServer(SoundServerKind kind) : kind_(kind) {}

bool PrivateSoundServer::forceQuantum(int frames) {
    return kind_ == SoundServerKind::pipeWire &&
           runCommand("pw-metadata -n settings 0 clock.force-quantum " + std::to_string(frames) +
                      " >/dev/null 2>&1")
                   .status == 0;
}

std::optional<double> PrivateSoundServer::sinkClockErrorMs() {
    if (capture_ == nullptr) return std::nullopt;
    std::size_t from = 0;
    {
        const std::lock_guard guard(recording_.lock);
        from = recording_.samples.size();
    }
    MarkerPlayer marker;
    if (!marker.start() || !waitUntil([&] { return marker.markedNs() != 0; }, markerWaitMs))
        return std::nullopt;
    usleep(markerHeardMs * 1000);
    const std::lock_guard guard(recording_.lock);
    const auto& samples = recording_.samples;
    const auto heard = std::find_if(samples.begin() + static_cast<long>(from), samples.end(),
                                    [](std::int16_t s) { return s >= markerLevel / 2; });
    if (heard == samples.end()) return std::nullopt;
    const std::int64_t at = recording_.atSinkOf(static_cast<std::size_t>(heard - samples.begin()));
    return double(at - marker.markedNs()) / 1e6;
}

bool PrivateSoundServer::start(const std::string& dir) {
    for (const std::string& tool : serverTools(kind_))
        if (!toolInstalled(tool))
            return fail(tool + " not found (install-deps.sh --tests installs it)");
    std::string runtime = dir + (kind_ == SoundServerKind::pulseAudio ? "/pulse-rt" : "/pw-rt");
    // The server's socket path has a short limit: under a long TMPDIR it lives in /tmp.
    if (runtime.size() + std::strlen("/pulse/native") >= sizeof(sockaddr_un::sun_path)) {
        runtime = ownRuntime_ = makeScratchDir("zam-pulse", "/tmp");
        if (runtime.empty()) return fail("no short runtime folder");
    }
    mkdir(runtime.c_str(), 0700);
    setEnvironment("HOME", dir);
    setEnvironment("XDG_RUNTIME_DIR", runtime);
    setEnvironment("PULSE_RUNTIME_PATH", runtime + "/pulse");
    setEnvironment("PULSE_SERVER", "unix:" + runtime + "/pulse/native");
    socket_ = runtime + "/pulse/native";
    if (!spawnAndAwaitServer(dir)) return false;
    const std::string log = serverLog(dir);
    recording_.samples.reserve(reservedSamples);
    recording_.arrivals.reserve(reservedArrivals);
    recording_.sinkTimes.reserve(reservedArrivals);
    if (kind_ == SoundServerKind::pipeWire) {
        setEnvironment("XDG_CONFIG_HOME", dir + "/.config");
        if (!writeNoBluetooth(dir + "/.config")) return fail("cannot write WirePlumber's settings");
        sessionManager_ = spawnChild({"dbus-run-session", "--", "wireplumber"}, false, log);
        capture_ = std::make_unique<MonitorCapture>(recording_);
        if (!capture_->start(sinkName)) return fail("PipeWire's capture of the monitor failed");
    } else {
        recorder_ = spawnChild({"parec", "-d", std::string(sinkName) + ".monitor", "--rate=48000",
                                "--channels=1", "--format=s16le", "--raw", "--latency-msec=1"},
                               true, log);
        reader_ = std::thread(record, recorder_.out, std::ref(recording_));
    }
    if (!waitUntilSettled())
        return fail("the recorder got too little from the server's monitor" + logEnd(log));
    return true;
}

bool PrivateSoundServer::waitUntilSettled() {
    for (int waited = 0; waited <= serverStartMs; waited += 10) {
        if (recorder_.pid > 0 && !childAlive(recorder_)) return false;
        if (sessionManager_.pid > 0 && !childAlive(sessionManager_)) return false;
        {
            const std::lock_guard guard(recording_.lock);
            if (recording_.samples.size() >= settledSamples) return true;
        }
        usleep(10'000);
    }
    return false;
}

std::string PrivateSoundServer::serverLog(const std::string& dir) const {
    return dir + "/" + soundServerName(kind_) + ".log";
}

bool PrivateSoundServer::spawnAndAwaitServer(const std::string& dir) {
    const std::string log = serverLog(dir);
    if (!spawnServer(dir, log)) return false;
    for (int waited = 0; access(socket_.c_str(), F_OK) != 0; waited += 10) {
        if (!childAlive(server_) || waited > serverStartMs)
            return fail("the private " + soundServerName(kind_) + " server did not start" +
                        logEnd(log));
        usleep(10'000);
    }
    return true;
}

void PrivateSoundServer::setServerStopped(bool stopped) {
    if (server_.pid > 0) kill(server_.pid, stopped ? SIGSTOP : SIGCONT);
}

bool PrivateSoundServer::restartServer(const std::string& dir) {
    stopChild(server_);
    unlink(socket_.c_str());
    return spawnAndAwaitServer(dir);
}

// True says that the server was launched, not that it runs: start() finds that out through
// childAlive() and the socket.
bool PrivateSoundServer::spawnServer(const std::string& dir, const std::string& log) {
    if (kind_ == SoundServerKind::pulseAudio) {
        // With -n the default script is not loaded, so the two modules named here are what it
        // starts with. The idle time of -1 keeps it from quitting while no client is connected.
        server_ = spawnChild({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                              "--log-target=file:" + log, "-L",
                              std::string("module-null-sink rate=48000 sink_name=") + sinkName,
                              "-L", "module-native-protocol-unix auth-anonymous=1"},
                             false, log);
        return true;
    }
    const std::string config = dir + "/pipewire.conf";
    if (!writeFile(config, pipeWireConfig)) return fail("cannot write " + config);
    server_ = spawnChild({"pipewire", "-c", config}, false, log);
    return true;
}

std::pair<int, int> PrivateSoundServer::realTimeThreads() const {
    int realTime = 0, all = 0;
    forEachThread([&](pid_t tid) {
        ++all;
        // The reset-on-fork flag comes mixed into the policy and would spoil the comparison. For a
        // thread that has just ended the call gives -1, which counts in the total but not as
        // real-time.
        const int policy = sched_getscheduler(tid) & ~SCHED_RESET_ON_FORK;
        if (policy == SCHED_FIFO || policy == SCHED_RR) ++realTime;
    });
    return {realTime, all};
}

bool PrivateSoundServer::raiseToRealTime() const {
    bool all = true;
    const sched_param realTime{serverPriority};
    // The call stands before "&& all", so that one refusal does not keep the remaining threads
    // from being raised.
    forEachThread(
        [&](pid_t tid) { all = sched_setscheduler(tid, SCHED_RR, &realTime) == 0 && all; });
    return all;
}

template <typename F>
void PrivateSoundServer::forEachThread(F f) const {
    // Linux lists a process's threads here as folders named by thread id; the names with a dot are
    // the folder itself and its parent.
    const std::string tasks = "/proc/" + std::to_string(server_.pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr) return;
    while (const dirent* e = readdir(dir))
        if (e->d_name[0] != '.') f(static_cast<pid_t>(std::atoi(e->d_name)));
    closedir(dir);
}

bool PrivateSoundServer::fail(const std::string& reason) {
    why_ = reason;
    return false;
}

// Notes the old value before overwriting it. A variable that was not set is kept as nullopt, apart
// from one set to empty, so that the destructor can unset it again.
void PrivateSoundServer::setEnvironment(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    savedEnvironment_.emplace_back(name,
                                   old != nullptr ? std::optional<std::string>(old) : std::nullopt);
    setenv(name.c_str(), value.c_str(), 1);
}

// The recorder first, so that the reader sees the end of its pipe; the environment last.
PrivateSoundServer::~PrivateSoundServer() {
    capture_.reset();
    if (recorder_.pid > 0) kill(recorder_.pid, SIGTERM);
    // Joined before stopChild() closes the descriptor the thread reads from. The SIGTERM above is
    // what makes parec close its end and lets the thread return.
    if (reader_.joinable()) reader_.join();
    stopChild(recorder_);
    stopChild(sessionManager_);
    stopChild(server_);
    if (!ownRuntime_.empty()) std::filesystem::remove_all(ownRuntime_);
    // Backwards, so that a variable saved twice ends up with its oldest value.
    for (auto it = savedEnvironment_.rbegin(); it != savedEnvironment_.rend(); ++it) {
        if (it->second) {
            setenv(it->first.c_str(), it->second->c_str(), 1);
        } else {
            unsetenv(it->first.c_str());
        }
    }
}
