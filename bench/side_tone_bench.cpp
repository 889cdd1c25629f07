// The side tone on the default sound path, as a student hears it: PortAudio over ALSA to a
// sound server. A private PulseAudio server with a null sink stands in for the desktop's; its
// monitor is recorded with 1 ms fragments by parec, each piece stamped as it arrives. The
// hand-key decoder runs in-process on the real machine's sound device, the key held by a
// script that follows the wall clock, and each key-down edge is timed to the arrival of the
// first tone sample it causes. A dropout is a silence inside a tone. The run is made at rest,
// with every core busy, and busy again with the server's threads real-time
// (ZAM_BENCH_SIDETONE_LOADED_S sets the length of each busy run in seconds).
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
    if (pipeOut) {
        close(fds[1]);
        c.out = fds[0];
    }
    return c;
}

void stop(Child& c, int sig = SIGTERM) {
    if (c.pid <= 0) return;
    kill(c.pid, sig);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(c.pid, nullptr, WNOHANG) == c.pid) break;
        if (i == 199) {
            kill(c.pid, SIGKILL);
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

struct SoundServer {
    Environment env;
    Child server;
    Child recorder;
    std::string why;  // why there is none
    Recording recording;
    std::thread reader;

    bool start(const std::string& dir) {
        for (const char* tool : {"pulseaudio", "parec"})
            if (!onPath(tool))
                return fail(std::string(tool) + " not found (install-deps.sh --tests installs it)");
        std::string runtime = dir + "/pulse-runtime";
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
        const std::string log = dir + "/pulse.log";
        server = spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                        "--log-target=file:" + log, "-L",
                        std::string("module-null-sink rate=48000 sink_name=") + nullSink, "-L",
                        "module-native-protocol-unix auth-anonymous=1"},
                       false, log);
        const std::string socket = runtime + "/pulse/native";
        for (int waited = 0; access(socket.c_str(), F_OK) != 0; waited += 10) {
            if (!alive(server) || waited > serverStartMs)
                return fail("the private PulseAudio server did not start (see its log)");
            usleep(10'000);
        }
        recorder = spawn({"parec", "-d", std::string(nullSink) + ".monitor", "--rate=48000",
                          "--channels=1", "--format=s16le", "--raw", "--latency-msec=1"},
                         true, log);
        reader = std::thread(record, recorder.out, std::ref(recording));
        usleep(serverSettleMs * 1000);
        const std::lock_guard guard(recording.lock);
        if (!alive(recorder) || recording.samples.empty())
            return fail("the recorder got nothing from the server's monitor");
        return true;
    }
    // Every thread of the server at the real-time priority PulseAudio gives its sink thread, as
    // PipeWire runs its whole data path; false when the system does not allow it.
    bool raiseToRealTime() const {
        const std::string tasks = "/proc/" + std::to_string(server.pid) + "/task";
        DIR* dir = opendir(tasks.c_str());
        if (dir == nullptr) return false;
        bool all = true;
        const sched_param realTime{serverPriority};
        while (const dirent* e = readdir(dir))
            if (e->d_name[0] != '.')
                all = sched_setscheduler(std::atoi(e->d_name), SCHED_RR, &realTime) == 0 && all;
        closedir(dir);
        return all;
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
};

// The decoder on the device sink for lengthMs, keyed by the script.
KeyedRun keyDecoder(std::int64_t lengthMs) {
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
    openSink("device");
    run.sink = sinkName();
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

}  // namespace

void benchSideTone(const BenchOptions& options) {
    printSection("Side tone on the sound device: PortAudio -> ALSA -> private PulseAudio");
#if ZAM_BENCH_REAL_SINK
    SoundServer server;
    if (!server.start(options.workDir)) {
        printNote("skipped: " + server.why);
        return;
    }
    const KeyedRun rest = keyDecoder(options.shortRun ? 5000 : 45000);
    if (rest.sink != "device") {
        printNote("skipped: PortAudio found no device on the private server");
        return;
    }
    printFigure("PortAudio's reported output latency", fixed(rest.outputLatencyMs, 1) + " ms");
    printFigure("the program's audio threads", rest.realTime ? "real-time" : "not real-time",
                rest.realTime ? "" : "(no permission for it)");
    report("at rest", measure(server.recording, rest), rest);
    const CoreLoad load(sysconf(_SC_NPROCESSORS_ONLN));
    const KeyedRun busy = keyDecoder(loadedLengthMs(options));
    report("every core busy", measure(server.recording, busy), busy);
    printFigure("load average while busy", loadAverage(),
                "(" + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " cores)");
    if (!server.raiseToRealTime()) {
        printNote("the server's threads cannot be made real-time here: last run skipped");
    } else {
        const KeyedRun rt = keyDecoder(loadedLengthMs(options));
        report("busy, server real-time", measure(server.recording, rt), rt);
        printFigure("load average while busy", loadAverage());
    }
    printNote(
        "the server as it starts: its sink thread real-time, its main thread (which takes the"
        " client's samples) at nice -11");
    printNote(
        "path: the decoder's sample loop in-process -> PortAudio callback -> ALSA pulse plugin"
        " -> server; a tone sample counts when the recorder, 1 ms fragments, received it");
#else
    (void)options;
    printFigure("sound sink", "not built yet");
#endif
}
