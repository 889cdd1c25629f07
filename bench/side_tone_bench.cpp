// The side tone on the default sound path, as a student hears it: a private sound server as a
// desktop runs it, with a null sink, stands in for the desktop's own. On PipeWire the program
// plays through PipeWire's own protocol (and once more through PortAudio, for comparison); on
// PulseAudio through PortAudio over ALSA. The server's monitor is recorded with 1 ms fragments
// by parec, each piece stamped as it arrives. The hand-key decoder runs in-process on the real
// machine's sound device, the key held by a script that follows the wall clock, and each
// key-down edge is timed to the arrival of the first tone sample it causes. A dropout is a
// silence inside a tone. Each server is measured at rest and with every core busy; PulseAudio
// busy once more with all its threads real-time (ZAM_BENCH_SIDETONE_LOADED_S sets the length
// of each busy run in seconds).
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "bench.h"
#include "keyer/decoder.h"

#if ZAM_BENCH_REAL_SINK
#include "platform/real/audio_device.h"
#endif

namespace {

constexpr std::int64_t nsPerMs = 1'000'000;
constexpr int serverStartMs = 5000;
constexpr int serverSettleMs = 2500;  // the null sink's clock is unsteady at first
constexpr int serverPriority = 5;
const char* const nullSink = "zam_bench_null";
// A tone sample: above 2 % of the full amplitude, reached 0.35 ms into the 4 ms edge.
constexpr int toneThreshold = 330;
constexpr int dropoutSamples = 24;  // 0.5 ms below it inside a tone; a sine crosses in < 1

// ---- processes ----------------------------------------------------------------------------

struct Child {
    pid_t pid = -1;
    int out = -1;  // its standard output, when piped
};

bool onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        if (access((dirs.substr(start, end - start) + "/" + name).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

Child spawn(const std::vector<std::string>& args, bool pipeOut, const std::string& errPath) {
    Child c;
    int fds[2] = {-1, -1};
    if (pipeOut && pipe(fds) != 0) return c;
    c.pid = fork();
    if (c.pid == 0) {
        setpgid(0, 0);                     // a group of its own: the helpers it starts end with it
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the benchmark
        const int null = open("/dev/null", O_RDWR);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        dup2(null, STDIN_FILENO);
        dup2(pipeOut ? fds[1] : null, STDOUT_FILENO);
        dup2(err >= 0 ? err : null, STDERR_FILENO);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    setpgid(c.pid, c.pid);  // also here, so that stop() finds the group at once
    if (pipeOut) {
        close(fds[1]);
        c.out = fds[0];
    }
    return c;
}

void stop(Child& c, int sig = SIGTERM) {
    if (c.pid <= 0) return;
    kill(-c.pid, sig);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(c.pid, nullptr, WNOHANG) == c.pid) break;
        if (i == 199) {
            kill(-c.pid, SIGKILL);
            waitpid(c.pid, nullptr, 0);
        }
        usleep(10'000);
    }
    if (c.out >= 0) close(c.out);
    c = Child{};
}

bool alive(const Child& c) {
    return c.pid > 0 && waitpid(c.pid, nullptr, WNOHANG) == 0;
}

[[noreturn]] void spin() {
    volatile unsigned long n = 0;
    for (;;) {
        const unsigned long next = n + 1;
        n = next;
    }
}

// Every core busy: one spinning child a core, ended by its PID.
struct CoreLoad {
    std::vector<Child> spinners;
    explicit CoreLoad(long cores) {
        for (long i = 0; i < cores; ++i) {
            Child c;
            c.pid = fork();
            if (c.pid == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                spin();
            }
            setpgid(c.pid, c.pid);  // stop() ends a group
            spinners.push_back(c);
        }
    }
    ~CoreLoad() {
        for (Child& c : spinners) stop(c, SIGKILL);
    }
};

// ---- the sound server and its recorder ------------------------------------------------------

// Environment variables set while the server lives, put back after.
struct Environment {
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    void set(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        saved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }
    ~Environment() {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            if (it->second) {
                setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                unsetenv(it->first.c_str());
            }
        }
    }
};

struct Recording {
    std::mutex lock;  // the reader appends while the program runs
    std::vector<std::int16_t> samples;
    std::vector<std::pair<std::size_t, std::int64_t>> arrivals;  // samples so far, monotonic ns
    std::int64_t arrivalOf(std::size_t sample) const {
        const auto it = std::upper_bound(arrivals.begin(), arrivals.end(), sample,
                                         [](std::size_t s, const auto& a) { return s < a.first; });
        return it != arrivals.end() ? it->second : -1;
    }
};

// Reads the recorder's raw samples as they come and stamps every piece.
void record(int fd, Recording& r) {
    std::vector<char> bytes;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
        const std::int64_t now = monotonicNs();
        const std::lock_guard guard(r.lock);
        bytes.insert(bytes.end(), buffer, buffer + n);
        const std::size_t whole = bytes.size() / 2;
        for (std::size_t i = 0; i < whole; ++i) {
            std::int16_t s;
            std::memcpy(&s, &bytes[2 * i], 2);
            r.samples.push_back(s);
        }
        bytes.erase(bytes.begin(), bytes.begin() + static_cast<long>(2 * whole));
        r.arrivals.emplace_back(r.samples.size(), now);
    }
}

enum class ServerKind { pulseAudio, pipeWire };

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

std::string serverName(ServerKind kind) {
    return kind == ServerKind::pulseAudio ? "PulseAudio" : "PipeWire";
}

std::vector<std::string> serverTools(ServerKind kind) {
    if (kind == ServerKind::pulseAudio) return {"pulseaudio", "parec"};
    return {"pipewire", "wireplumber", "dbus-run-session", "parec"};
}

bool writeFile(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) return false;
    const bool written = std::fputs(text.c_str(), f) >= 0;
    return std::fclose(f) == 0 && written;
}

struct SoundServer {
    ServerKind kind;
    Environment env;
    Child server;
    Child sessionManager;  // PipeWire's, which links the streams to the sink
    Child recorder;
    std::string why;  // why there is none
    Recording recording;
    std::thread reader;

    explicit SoundServer(ServerKind k) : kind(k) {}

    bool start(const std::string& dir) {
        for (const std::string& tool : serverTools(kind))
            if (!onPath(tool))
                return fail(tool + " not found (install-deps.sh --tests installs it)");
        std::string runtime = dir + (kind == ServerKind::pulseAudio ? "/pulse-rt" : "/pw-rt");
        // The server's socket path has a short limit: under a long TMPDIR it lives in /tmp.
        if (runtime.size() + std::strlen("/pulse/native") >= sizeof(sockaddr_un::sun_path)) {
            std::string pattern = "/tmp/zam-pulse-XXXXXX";
            if (mkdtemp(pattern.data()) == nullptr) return fail("no short runtime folder");
            runtime = ownRuntime = pattern;
        }
        mkdir(runtime.c_str(), 0700);
        env.set("HOME", dir);
        env.set("XDG_RUNTIME_DIR", runtime);
        env.set("PULSE_RUNTIME_PATH", runtime + "/pulse");
        env.set("PULSE_SERVER", "unix:" + runtime + "/pulse/native");
        const std::string log = dir + "/" + serverName(kind) + ".log";
        if (!spawnServer(dir, log)) return false;
        const std::string socket = runtime + "/pulse/native";
        for (int waited = 0; access(socket.c_str(), F_OK) != 0; waited += 10) {
            if (!alive(server) || waited > serverStartMs)
                return fail("the private " + serverName(kind) + " server did not start (see " +
                            log + ")");
            usleep(10'000);
        }
        if (kind == ServerKind::pipeWire)
            sessionManager = spawn({"dbus-run-session", "--", "wireplumber"}, false, log);
        recorder = spawn({"parec", "-d", std::string(nullSink) + ".monitor", "--rate=48000",
                          "--channels=1", "--format=s16le", "--raw", "--latency-msec=1"},
                         true, log);
        reader = std::thread(record, recorder.out, std::ref(recording));
        usleep(serverSettleMs * 1000);
        const std::lock_guard guard(recording.lock);
        if (!alive(recorder) || recording.samples.empty())
            return fail("the recorder got nothing from the server's monitor (see " + log + ")");
        return true;
    }
    bool spawnServer(const std::string& dir, const std::string& log) {
        if (kind == ServerKind::pulseAudio) {
            server = spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                            "--log-target=file:" + log, "-L",
                            std::string("module-null-sink rate=48000 sink_name=") + nullSink, "-L",
                            "module-native-protocol-unix auth-anonymous=1"},
                           false, log);
            return true;
        }
        const std::string config = dir + "/pipewire.conf";
        if (!writeFile(config, pipeWireConfig)) return fail("cannot write " + config);
        server = spawn({"pipewire", "-c", config}, false, log);
        return true;
    }
    // The server's threads: how many run real-time, of how many.
    std::pair<int, int> realTimeThreads() const {
        int realTime = 0, all = 0;
        forEachThread([&](pid_t tid) {
            ++all;
            const int policy = sched_getscheduler(tid) & ~SCHED_RESET_ON_FORK;
            if (policy == SCHED_FIFO || policy == SCHED_RR) ++realTime;
        });
        return {realTime, all};
    }
    // Every thread of the server at the real-time priority PulseAudio gives its sink thread, as
    // PipeWire runs its whole data path; false when the system does not allow it.
    bool raiseToRealTime() const {
        bool all = true;
        const sched_param realTime{serverPriority};
        forEachThread(
            [&](pid_t tid) { all = sched_setscheduler(tid, SCHED_RR, &realTime) == 0 && all; });
        return all;
    }
    template <typename F>
    void forEachThread(F f) const {
        const std::string tasks = "/proc/" + std::to_string(server.pid) + "/task";
        DIR* dir = opendir(tasks.c_str());
        if (dir == nullptr) return;
        while (const dirent* e = readdir(dir))
            if (e->d_name[0] != '.') f(static_cast<pid_t>(std::atoi(e->d_name)));
        closedir(dir);
    }
    bool fail(const std::string& reason) {
        why = reason;
        return false;
    }
    // The recorder first, so that the reader sees the end of its pipe.
    ~SoundServer() {
        if (recorder.pid > 0) kill(recorder.pid, SIGTERM);
        if (reader.joinable()) reader.join();
        stop(recorder);
        stop(sessionManager);
        stop(server);
        if (!ownRuntime.empty()) std::filesystem::remove_all(ownRuntime);
    }
    std::string ownRuntime;  // a short runtime folder of its own, removed at the end
};

// ---- keying -------------------------------------------------------------------------------

// Key-down periods of 40 .. 250 ms with gaps of 60 .. 300 ms in wall time from the start of
// the run, each edge on an arbitrary phase of the 1 ms sample loop (a fixed seed).
std::vector<std::pair<std::int64_t, std::int64_t>> keyPresses(std::int64_t lengthMs) {
    std::mt19937 random(1414);
    std::uniform_int_distribution<std::int64_t> down(40'000, 250'000), gap(60'000, 300'000);
    std::vector<std::pair<std::int64_t, std::int64_t>> presses;
    for (std::int64_t t = 300 * nsPerMs;;) {
        const std::int64_t d = down(random) * 1000, g = gap(random) * 1000;
        if ((t + d) / nsPerMs > lengthMs - 300) break;
        presses.push_back({t, t + d});
        t += d + g;
    }
    return presses;
}

struct KeyedRun {
    std::vector<std::pair<std::int64_t, std::int64_t>> presses;  // monotonic ns
    std::vector<double> seenMs;  // per press: until a sample of the decoder saw it down
    double outputLatencyMs = 0;
    bool realTime = false;
    long underflows = 0;
    std::string sink;
    std::string api;  // the device's sound system
};

// The decoder on the device sink (the audio setting names it) for lengthMs, keyed by the script.
KeyedRun keyDecoder(std::int64_t lengthMs, const std::string& setting = "device") {
    KeyedRun run;
#if ZAM_BENCH_REAL_SINK
    BenchMachine m;
    resetKeyerProgram(m);
    run.presses = keyPresses(lengthMs);
    std::int64_t startNs = 0;
    m.wallButtons = [&](std::int64_t now) {
        const std::int64_t t = now - startNs;
        const auto& presses = run.presses;
        const bool down = std::any_of(presses.begin(), presses.end(),
                                      [t](const auto& p) { return t >= p.first && t < p.second; });
        if (down && run.seenMs.size() < presses.size() && t >= presses[run.seenMs.size()].first)
            run.seenMs.push_back(double(t - presses[run.seenMs.size()].first) / nsPerMs);
        return down ? mouseLeftButton : 0;
    };
    m.typeKeys("x", lengthMs);
    const QuietStderr quiet;  // the sound library's messages, about underruns too
    openSink(setting);
    run.sink = sinkName();
    run.api = audioDeviceApi();
    run.outputLatencyMs = audioDeviceOutputLatencyMs();
    run.realTime = audioDeviceRealTime();
    m.toSink = true;
    startNs = monotonicNs();
    runKeyerDecoding();
    run.underflows = audioDeviceUnderflows();
    closeSink();
    setMachine(nullptr);
    for (auto& [down, up] : run.presses) {
        down += startNs;
        up += startNs;
    }
#else
    (void)lengthMs;
    (void)setting;
#endif
    return run;
}

struct ToneFigures {
    std::vector<double> latencyMs;  // key down -> first tone sample at the recorder
    int missing = 0;                // presses without a tone
    int dropouts = 0;
    double silentMs = 0;  // their length together
};

// Finds each press's tone in the recording: its first loud sample after the key went down,
// then silences inside it up to its last loud sample before the next press.
ToneFigures measure(Recording& recording, const KeyedRun& run) {
    usleep(100'000);  // the last tone's end reaches the recorder
    Recording r;
    {
        const std::lock_guard guard(recording.lock);
        r.samples = recording.samples;
        r.arrivals = recording.arrivals;
    }
    ToneFigures f;
    std::size_t s = 0;
    for (std::size_t p = 0; p < run.presses.size(); ++p) {
        const std::int64_t downNs = run.presses[p].first;
        const std::int64_t nextNs =
            p + 1 < run.presses.size() ? run.presses[p + 1].first : INT64_MAX;
        while (s < r.samples.size() && r.arrivalOf(s) <= downNs) ++s;
        while (s < r.samples.size() && std::abs(int(r.samples[s])) < toneThreshold &&
               r.arrivalOf(s) < nextNs)
            ++s;
        if (s >= r.samples.size() || r.arrivalOf(s) >= nextNs) {
            ++f.missing;
            continue;
        }
        f.latencyMs.push_back(double(r.arrivalOf(s) - downNs) / nsPerMs);
        std::size_t last = s;
        for (std::size_t i = s; i < r.samples.size() && r.arrivalOf(i) < nextNs; ++i)
            if (std::abs(int(r.samples[i])) >= toneThreshold) last = i;
        for (std::size_t i = s, quiet = 0; i <= last; ++i) {
            if (std::abs(int(r.samples[i])) >= toneThreshold) {
                if (quiet >= dropoutSamples) {
                    ++f.dropouts;
                    f.silentMs += double(quiet) / benchSamplesPerMs;
                }
                quiet = 0;
            } else {
                ++quiet;
            }
        }
        s = last + 1;
    }
    return f;
}

std::string minMedianMax(std::vector<double> v) {
    if (v.empty()) return "none";
    std::sort(v.begin(), v.end());
    return fixed(v.front(), 1) + " / " + fixed(v[v.size() / 2], 1) + " / " + fixed(v.back(), 1);
}

void report(const std::string& phase, const ToneFigures& f, const KeyedRun& run) {
    printFigure(phase + ": presses / tones found",
                std::to_string(run.presses.size()) + " / " + std::to_string(f.latencyMs.size()),
                "(sink: " + run.sink + ")");
    printFigure(phase + ": key down -> tone, ms", minMedianMax(f.latencyMs),
                "min / median / max (target at most 15)");
    printFigure(phase + ": of that, until the decoder saw it", minMedianMax(run.seenMs));
    printFigure(phase + ": dropouts inside tones", std::to_string(f.dropouts),
                fixed(f.silentMs, 1) + " ms silent; device underflows " +
                    std::to_string(run.underflows) + " (target: none)");
}

std::int64_t loadedLengthMs(const BenchOptions& options) {
    if (const char* s = std::getenv("ZAM_BENCH_SIDETONE_LOADED_S")) return std::atoll(s) * 1000;
    return options.shortRun ? 5000 : 60000;
}

#if ZAM_BENCH_REAL_SINK
// At rest, then with every core busy; on PulseAudio once more with all the server's threads
// real-time, as PipeWire runs its data path.
void benchOnServer(ServerKind kind, const BenchOptions& options) {
    const std::string name = serverName(kind);
    SoundServer server(kind);
    if (!server.start(options.workDir)) {
        printNote(name + " skipped: " + server.why);
        return;
    }
    const auto [realTime, threads] = server.realTimeThreads();
    printFigure(name + ": the server's threads real-time",
                std::to_string(realTime) + " of " + std::to_string(threads),
                kind == ServerKind::pulseAudio ? "(its sink thread; the main thread at nice -11)"
                                               : "(its data thread; the main thread at nice -11)");
    const KeyedRun rest = keyDecoder(options.shortRun ? 5000 : 45000);
    if (rest.sink != "device") {
        printNote(name + " skipped: the program found no sound device on the private server");
        return;
    }
    printFigure(name + ": the device's reported output latency",
                fixed(rest.outputLatencyMs, 1) + " ms", "(through " + rest.api + ")");
    printFigure(name + ": the program's audio threads",
                rest.realTime ? "real-time" : "not real-time",
                rest.realTime ? "" : "(no permission for it)");
    report(name + ", at rest", measure(server.recording, rest), rest);
    const CoreLoad load(sysconf(_SC_NPROCESSORS_ONLN));
    const KeyedRun busy = keyDecoder(loadedLengthMs(options));
    report(name + ", every core busy", measure(server.recording, busy), busy);
    printFigure(name + ": load average while busy", loadAverage(),
                "(" + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " cores)");
    if (kind == ServerKind::pipeWire) {
        // What PortAudio would give here: ALSA's pulse plugin to PipeWire's pulse protocol.
        const KeyedRun pulse = keyDecoder(options.shortRun ? 5000 : 20000, "portaudio");
        report(name + " through PortAudio, busy", measure(server.recording, pulse), pulse);
        return;
    }
    if (!server.raiseToRealTime()) {
        printNote(name + ": the server's threads cannot be made real-time here: run skipped");
        return;
    }
    const KeyedRun rt = keyDecoder(loadedLengthMs(options));
    report(name + ", busy, all its threads real-time", measure(server.recording, rt), rt);
    printFigure(name + ": load average while busy", loadAverage());
}
#endif

}  // namespace

void benchSideTone(const BenchOptions& options) {
    printSection("Side tone on the sound device: a private sound server, as a desktop runs it");
#if ZAM_BENCH_REAL_SINK
    benchOnServer(ServerKind::pipeWire, options);
    benchOnServer(ServerKind::pulseAudio, options);
    printNote(
        "paths: the decoder's sample loop in-process -> on PipeWire its own protocol, the"
        " buffers filled in the library's real-time thread; on PulseAudio (and 'through"
        " PortAudio') PortAudio's callback -> ALSA's pulse plugin -> the server's pulse protocol");
    printNote(
        "a tone sample counts when the recorder (parec, 1 ms fragments; PipeWire hands them on in"
        " 5.3 ms pieces, so its figures may be up to that late) received it");
#else
    (void)options;
    printFigure("sound sink", "not built yet");
#endif
}
