// The built program as a user runs it: start-up to the first drawn frame (on a pseudo
// terminal), peak memory of a whole run and the CPU a menu costs while it waits for a key (in
// a private tmux server), and the start sequence in-process up to its first frame.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <dirent.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "bench.h"
#include "e2e/e2e_support.h"
#include "shell/start.h"
#include "support/modem_line.h"
#include "support/private_sound_server.h"
#include "support/processes.h"
#include "support/scratch_dir.h"

namespace {

// A frame is written in one burst; the title animation draws its next step 10 ms later.
constexpr int burstQuietMs = 3;

// The environment the end-to-end harness gives the program, plus the sink.
std::vector<std::string> programEnvironment(const std::string& dir) {
    return {"TERM=xterm-256color",
            "LANG=C.UTF-8",
            "ZAM_MORSE_AUDIO=none",
            "ZAM_MORSE_CONFIG=" + dir + "/none.conf",
            "ZAM_MORSE_COM1=/nonexistent/com1",
            "ZAM_MORSE_COM2=/nonexistent/com2",
            "ZAM_MORSE_COM3=/nonexistent/com3",
            "ZAM_MORSE_COM4=/nonexistent/com4",
            "ZAM_MORSE_LPT1=/nonexistent/lpt1",
            "ZAM_MORSE_LPT2=/nonexistent/lpt2",
            "XDG_STATE_HOME=" + dir + "/state"};
}

struct StartTimes {
    bool ran = false;
    double firstOutputMs = 0;
    double firstFrameMs = 0;  // the last byte of the first burst that clears the screen
};

// Starts a program on a pseudo terminal of 80 x 25 and times its output; `extra` is added to
// (and overrides) the program's environment.
StartTimes timeStart(const std::vector<std::string>& command, const std::string& dir,
                     const std::vector<std::string>& extra = {}) {
    StartTimes t;
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    int master = -1;
    std::vector<std::string> env = programEnvironment(dir);
    env.insert(env.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::int64_t start = monotonicNs();
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) return t;
    if (child == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        clearenv();
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        execvp(argv[0], argv.data());
        _exit(127);
    }
    std::string output;
    std::int64_t lastByte = 0;
    bool cleared = false;
    const std::int64_t deadline = start + 5'000'000'000LL;
    while (monotonicNs() < deadline) {
        pollfd p{master, POLLIN, 0};
        const int ready = poll(&p, 1, burstQuietMs);
        if (ready == 0 && cleared) break;  // the first frame's burst is over
        if (ready <= 0) continue;
        char buffer[8192];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        lastByte = monotonicNs();
        if (output.empty()) t.firstOutputMs = double(lastByte - start) / 1e6;
        output.append(buffer, static_cast<std::size_t>(n));
        cleared = cleared || output.find("\x1b[2J") != std::string::npos;
    }
    t.firstFrameMs = double(lastByte - start) / 1e6;
    t.ran = cleared;
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    close(master);
    return t;
}

// The program's process in a terminal: the one zam-morse whose working directory is the
// terminal's own fresh directory.
pid_t findProgram(const std::string& dir) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::error_code ec;
            const auto cwd = std::filesystem::read_symlink(entry.path() / "cwd", ec);
            if (ec || cwd != dir) continue;
            std::ifstream comm(entry.path() / "comm");
            std::string command;
            std::getline(comm, command);
            if (command == "zam-morse") return static_cast<pid_t>(std::stol(name));
        }
        sleepMs(20);
    }
    return -1;
}

// A field of /proc/<pid>/status, e.g. "VmHWM" (kB) or "voluntary_ctxt_switches".
long statusField(const std::string& procDir, const std::string& field) {
    std::ifstream in(procDir + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
    return -1;
}

long statusField(pid_t pid, const std::string& field) {
    return statusField("/proc/" + std::to_string(pid), field);
}

// CPU time (scheduler statistics) and voluntary sleeps of all the process's threads: the
// process's own entries count its first thread only, and the serial line's receive thread
// and modem-line watch are threads of their own.
struct ProcessCounts {
    std::int64_t cpuNs = -1;
    long sleeps = 0;
};

ProcessCounts countsOf(pid_t pid) {
    ProcessCounts counts;
    std::error_code ec;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "schedstat");
        std::int64_t ns = -1;
        if (!(in >> ns)) continue;
        counts.cpuNs = std::max<std::int64_t>(counts.cpuNs, 0) + ns;
        counts.sleeps += std::max(0L, statusField(task.path().string(), "voluntary_ctxt_switches"));
    }
    return counts;
}

std::int64_t cpuNsOf(pid_t pid) {
    return countsOf(pid).cpuNs;
}

struct IdleFigures {
    double cpuPercent = -1;
    double wakeupsPerSecond = -1;
};

// The process's cost while `during` runs (by the wall clock).
IdleFigures measureWhile(pid_t pid, const std::function<void()>& during) {
    IdleFigures f;
    const ProcessCounts before = countsOf(pid);
    const std::int64_t wall0 = monotonicNs();
    during();
    const ProcessCounts after = countsOf(pid);
    const std::int64_t wall1 = monotonicNs();
    if (before.cpuNs < 0 || after.cpuNs < 0) return f;
    f.cpuPercent = double(after.cpuNs - before.cpuNs) / double(wall1 - wall0) * 100;
    f.wakeupsPerSecond = double(after.sleeps - before.sleeps) / (double(wall1 - wall0) / 1e9);
    return f;
}

IdleFigures measureIdle(pid_t pid, int ms) {
    return measureWhile(pid, [ms] { sleepMs(ms); });
}

// How long a text stays on the screen, from its first to its last sighting (to about 10 ms).
double secondsShown(Terminal& t, const std::string& text) {
    const std::int64_t deadline = monotonicNs() + 20'000'000'000LL;
    std::int64_t first = 0, last = 0;
    while (monotonicNs() < deadline) {
        const bool shown = t.screenText().find(text) != std::string::npos;
        if (shown) last = monotonicNs();
        if (shown && first == 0) first = last;
        if (!shown && first != 0) return double(last - first) / 1e9;
    }
    return -1;
}

// The same while a key goes down for 100 ms every 400 ms: a dot, then a pause that ends the
// character.
IdleFigures measureKeyed(pid_t pid, int ms, const std::function<void(bool down)>& key) {
    return measureWhile(pid, [&] {
        const std::int64_t start = monotonicNs();
        const auto sleepUntil = [](std::int64_t ns) {
            sleepMs(static_cast<int>(std::max<std::int64_t>(0, ns - monotonicNs()) / 1'000'000));
        };
        for (std::int64_t next = start; monotonicNs() - start < std::int64_t(ms) * 1'000'000;) {
            key(true);
            sleepUntil(next += 100'000'000);
            key(false);
            sleepUntil(next += 300'000'000);
        }
    });
}

// The left mouse button in the work window as the key.
IdleFigures measureMouseKeyed(Terminal& t, pid_t pid, int ms) {
    return measureKeyed(pid, ms, [&t](bool down) {
        if (down)
            t.mousePress(40, 12);
        else
            t.mouseRelease(40, 12);
    });
}

std::string describeIdle(const IdleFigures& f) {
    if (f.cpuPercent < 0) return "not measured";
    return fixed(f.cpuPercent, 3) + " % of a core";
}

// From the keyer menu: a decoding run starts, and its cost with the key at rest is printed.
void startDecodingAtRest(Terminal& t, pid_t pid, int ms, const std::string& what) {
    t.key("B");
    t.waitForGone("B. BEGIN", std::chrono::seconds(5));
    sleepMs(300);
    const IdleFigures decoding = measureIdle(pid, ms);
    printFigure(what, describeIdle(decoding),
                fixed(decoding.wakeupsPerSecond, 1) + " wake-ups/s  (target at most 1 %)");
}

// A key ends the run; Esc leaves the keyer menu.
void endDecoding(Terminal& t) {
    t.key("x");
    t.waitFor("B. BEGIN", std::chrono::seconds(5));
    t.key("Escape");
}

// First start (the missing parameter file is reported), title, main menu, the setup and
// practice menus, the keyer's decoding run, exit with 73. Measures the menus' idle cost and
// the decoder's on the way; peak memory at the end.
void wholeRun(const BenchOptions& options, const std::string& keepParameterFileIn) {
    Terminal t(TerminalOptions{.audio = "none"});
    t.start();
    if (!t.waitFor("Dos ERROR Nr.: 2", std::chrono::seconds(10))) {
        printFigure("the program", "did not start", "(no error report of the missing file)");
        return;
    }
    const pid_t pid = findProgram(t.dir());
    t.key("Enter");
    const bool menu = t.waitFor("eXit   (exit programm)", std::chrono::seconds(30));
    const int idleMs = options.shortRun ? 1000 : 5000;
    if (menu && pid > 0) {
        sleepMs(300);
        const IdleFigures idle = measureIdle(pid, idleMs);
        printFigure("main menu waiting for a key", describeIdle(idle),
                    fixed(idle.wakeupsPerSecond, 1) + " wake-ups/s  (target 0 %)");
    } else {
        printFigure("main menu", "not reached");
    }
    // 900 characters of random groups: the setup's entry, then the practice menu's "1".
    t.key("S");
    if (t.waitFor("What do you want change", std::chrono::seconds(5))) {
        t.key("3");
        t.waitFor("Please input the new No. of char", std::chrono::seconds(5));
        t.type("900");
        t.key("Enter");
        t.waitFor("no. of char (900", std::chrono::seconds(5));
        t.key("Escape");
        t.waitFor("eXit   (exit programm)", std::chrono::seconds(5));
    }
    // The practice menu, random groups, then the keyer's decoding run: idle, and keyed with
    // the mouse.
    t.key("0");
    if (t.waitFor("keyer", std::chrono::seconds(5)) && pid > 0) {
        sleepMs(300);
        const IdleFigures idle = measureIdle(pid, idleMs);
        printFigure("practice menu waiting for a key", describeIdle(idle),
                    fixed(idle.wakeupsPerSecond, 1) + " wake-ups/s  (target 0 %)");
        const std::int64_t cpuBefore = cpuNsOf(pid);
        t.key("1");
        const double shown = secondsShown(t, "Are you ready ???");
        const double cpuMs = double(cpuNsOf(pid) - cpuBefore) / 1e6;
        printFigure("900 random characters: \"Are you ready ???\" shown",
                    shown < 0 ? std::string("not seen") : fixed(shown, 2) + " s",
                    "(4 s by design; more: the generation took longer)");
        printFigure("  CPU of the program meanwhile", fixed(cpuMs, 2) + " ms",
                    "(generation, drawing and the 4 s wait: at most the generator's time)");
        t.key("x");  // any key stops the sending after the current character
        if (t.waitFor("Press any key", std::chrono::seconds(10))) t.key("x");
        t.waitFor("keyer", std::chrono::seconds(5));
        t.key("4");
        if (t.waitFor("B. BEGIN", std::chrono::seconds(5))) {
            startDecodingAtRest(t, pid, idleMs, "decoding run, key up");
            const IdleFigures keyed = measureMouseKeyed(t, pid, idleMs);
            printFigure("decoding run, mouse key: dots 100 ms apart 300", describeIdle(keyed),
                        fixed(keyed.wakeupsPerSecond, 1) + " wake-ups/s  (target under 3 %)");
            endDecoding(t);
        }
    }
    t.key("Escape");
    t.waitFor("eXit   (exit programm)", std::chrono::seconds(5));
    const long peakBeforeExit = pid > 0 ? statusField(pid, "VmHWM") : -1;
    t.key("X");
    long peak = peakBeforeExit;
    for (int i = 0; i < 200 && pid > 0; ++i) {  // the exit report keys 73, then the program ends
        const long now = statusField(pid, "VmHWM");
        if (now < 0) break;
        peak = std::max(peak, now);
        sleepMs(10);
    }
    const int code = t.waitForExit(std::chrono::seconds(30));
    printFigure("peak memory of a whole run (VmHWM)",
                peak < 0 ? std::string("not measured") : fixed(peak / 1024.0, 2) + " MiB",
                "exit code " + std::to_string(code) + "  (target under 16 MB)");
    std::error_code ignored;
    std::filesystem::copy_file(t.path("vidarivo.par"), keepParameterFileIn + "/vidarivo.par",
                               std::filesystem::copy_options::overwrite_existing, ignored);
}

// A decoding run with the key at rest on the paced WAV sink, which records the silence of the
// time the program waits for the key.
void decodingOnPacedWav(const BenchOptions& options) {
    Terminal t(TerminalOptions{.audio = "wav"});
    t.start();
    if (!t.waitFor("Dos ERROR Nr.: 2", std::chrono::seconds(10))) return;
    const pid_t pid = findProgram(t.dir());
    t.key("Enter");
    if (!t.waitFor("eXit   (exit programm)", std::chrono::seconds(30)) || pid < 0) return;
    t.key("0");
    t.waitFor("keyer", std::chrono::seconds(5));
    t.key("4");
    if (!t.waitFor("B. BEGIN", std::chrono::seconds(5))) return;
    startDecodingAtRest(t, pid, options.shortRun ? 1000 : 5000,
                        "decoding run, key up, paced WAV sink");
    endDecoding(t);
    t.key("Escape");
    t.waitFor("eXit   (exit programm)", std::chrono::seconds(5));
    t.key("X");
    t.waitForExit(std::chrono::seconds(30));
}

// How soon after the edges the program met them (`when`: read or woken): median, least and
// most of those given.
std::string edgeDelays(const std::vector<ModemLineEdge>& edges,
                       std::int64_t ModemLineEdge::*when = &ModemLineEdge::seenNs) {
    std::vector<double> ms;
    for (const ModemLineEdge& e : edges)
        if (e.*when != 0) ms.push_back(double(e.*when - e.madeNs) / 1e6);
    if (ms.empty()) return "none met";
    std::sort(ms.begin(), ms.end());
    return fixed(ms[ms.size() / 2], 3) + " ms (" + fixed(ms.front(), 3) + "–" +
           fixed(ms.back(), 3) + ") of " + std::to_string(ms.size());
}

// The edges after the first keyed character (those the line's watch has to prove itself on),
// presses or releases.
std::vector<ModemLineEdge> laterEdges(const std::vector<ModemLineEdge>& all, bool presses) {
    std::vector<ModemLineEdge> chosen;
    for (std::size_t i = 2; i < all.size(); ++i)
        if (((all[i].inputs & TIOCM_DSR) != 0) == presses) chosen.push_back(all[i]);
    return chosen;
}

// A decoding run with the straight key on COM1, a serial line with modem lines (a
// pseudo-terminal with the stand-in driver preloaded): at rest before any keyed element and
// after one keyed character, then keyed on DSR; and how soon a sample saw each edge, from the
// stand-in's notes.
void decodingOnSerialKey(const BenchOptions& options, ModemLineWait wait,
                         const std::string& label) {
    ModemLine line(wait);
    std::vector<std::string> environment = line.environment();
    environment.push_back("ZAM_MORSE_COM1=" + line.device());
    Terminal t(TerminalOptions{.audio = "none", .environment = environment});
    if (!line.ready() || !startAtMainMenu(t, {.keyerPort = 1}) || !openKeyerMenu(t)) {
        printFigure(label, "not run", "(no stand-in line, or the keyer menu did not come)");
        return;
    }
    const pid_t pid = findProgram(t.dir());
    t.key("B");
    t.waitForGone("B. BEGIN", std::chrono::seconds(5));
    sleepMs(300);
    const int ms = options.shortRun ? 1000 : 5000;
    const IdleFigures first = measureIdle(pid, ms);
    printFigure("serial key at rest before any element, " + label, describeIdle(first),
                fixed(first.wakeupsPerSecond, 1) + " wake-ups/s  (target at most 1 %)");
    const auto key = [&line](bool down) { line.setInputs(down ? TIOCM_DSR : 0); };
    key(true);  // an E
    sleepMs(60);
    key(false);
    sleepMs(500);
    const IdleFigures rest = measureIdle(pid, ms);
    printFigure("serial key at rest after an E, " + label, describeIdle(rest),
                fixed(rest.wakeupsPerSecond, 1) + " wake-ups/s  (target at most 1 %)");
    const IdleFigures keyed = measureKeyed(pid, ms, key);
    printFigure("serial key: dots 100 ms apart 300, " + label, describeIdle(keyed),
                fixed(keyed.wakeupsPerSecond, 1) + " wake-ups/s  (target under 3 %)");
    endDecoding(t);
    t.key("Escape");
    t.waitFor("eXit   (exit programm)", std::chrono::seconds(5));
    t.key("X");
    t.waitForExit(std::chrono::seconds(30));
    const std::vector<ModemLineEdge> edges = line.edges();
    if (!edges.empty())
        printFigure("  a sample sees the first press after",
                    edgeDelays({edges.begin(), edges.begin() + 1}));
    const std::vector<ModemLineEdge> presses = laterEdges(edges, true);
    printFigure("  a sample sees a press after a rest after", edgeDelays(presses));
    if (wait == ModemLineWait::watched)
        printFigure("    the line's watch woke after", edgeDelays(presses, &ModemLineEdge::wokeNs));
    printFigure("  a sample sees a release after", edgeDelays(laterEdges(edges, false)),
                "(while keyed: the key is sampled every ms)");
}

// What sampling every millisecond costs on this machine whatever is sampled: a child process
// that does nothing but sleep 1 ms at a time.
void millisecondLoopFloor(const BenchOptions& options) {
    const pid_t child = fork();
    if (child < 0) return;
    if (child == 0) {
        const timespec ms{0, 1'000'000};
        for (;;) clock_nanosleep(CLOCK_MONOTONIC, 0, &ms, nullptr);
    }
    sleepMs(300);
    const IdleFigures f = measureIdle(child, options.shortRun ? 1000 : 5000);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    printFigure("a loop that only sleeps 1 ms at a time", describeIdle(f),
                fixed(f.wakeupsPerSecond, 1) + " wake-ups/s  (the floor of sampling every ms)");
}

// The start sequence in-process up to its first frame: settings, parameter file, Morse table.
struct FirstFrame {};
class FirstFrameMachine : public BenchMachine {
  public:
    std::int64_t firstPresentNs = 0;
    void present(const ConsoleModel&) override {
        firstPresentNs = monotonicNs();
        throw FirstFrame{};
    }
};

double inProcessStartMs() {
    FirstFrameMachine m;
    resetProgram(m);
    const std::int64_t start = monotonicNs();
    try {
        runProgram();
    } catch (const FirstFrame&) {
    } catch (const ScriptExhausted&) {
    }
    setMachine(nullptr);
    return m.firstPresentNs == 0 ? -1 : double(m.firstPresentNs - start) / 1e6;
}

}  // namespace

void benchProgram(const BenchOptions& options) {
    printSection("The built program (ZAM_MORSE_AUDIO=none)");
    if (options.binary.empty() || access(options.binary.c_str(), X_OK) != 0) {
        printFigure("zam-morse", "not found", options.binary);
        return;
    }
    // Start-up is timed with the parameter file of the whole run in place.
    const std::string dir = options.workDir + "/start";
    std::filesystem::create_directories(dir);
    wholeRun(options, dir);
    decodingOnPacedWav(options);
    decodingOnSerialKey(options, ModemLineWait::watched, "line wakes");
    decodingOnSerialKey(options, ModemLineWait::unsupported, "sampled");
    decodingOnSerialKey(options, ModemLineWait::neverEnds, "line misses changes");
    millisecondLoopFloor(options);

    const int runs = options.shortRun ? 2 : 10;
    std::vector<double> output, frame;
    for (int i = 0; i < runs; ++i) {
        const StartTimes s = timeStart({options.binary}, dir);
        if (!s.ran) continue;
        output.push_back(s.firstOutputMs);
        frame.push_back(s.firstFrameMs);
    }
    if (frame.empty()) {
        printFigure("start-up to the first frame", "no frame seen");
    } else {
        std::sort(output.begin(), output.end());
        std::sort(frame.begin(), frame.end());
        printFigure("start-up to the first output, median",
                    fixed(output[output.size() / 2], 2) + " ms");
        printFigure("start-up to the first drawn frame, median",
                    fixed(frame[frame.size() / 2], 2) + " ms",
                    "max " + fixed(frame.back(), 2) + " ms of " + std::to_string(frame.size()) +
                        " starts  (target under 50 ms)");
    }
    const std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    const double inProcess = inProcessStartMs();
    std::filesystem::current_path(cwd);
    printFigure("start sequence in-process to its first frame", fixed(inProcess, 3) + " ms",
                "(settings, parameter file, Morse table)");
}

namespace {

// A sound path as a user has it: no sound at all, or a PulseAudio or PipeWire server.
struct SoundPath {
    const char* name;
    bool server;
    SoundServerKind kind;
    const char* cwcpSystem;  // cwcp plays PipeWire through its PulseAudio protocol
};
constexpr SoundPath soundPaths[] = {
    {"no sound", false, SoundServerKind::pulseAudio, "null"},
    {"PulseAudio", true, SoundServerKind::pulseAudio, "pulseaudio"},
    {"PipeWire", true, SoundServerKind::pipeWire, "pulseaudio"},
};

// What points the sound libraries at the private server, for a program started apart.
std::vector<std::string> soundEnvironment(bool server) {
    std::vector<std::string> env = {std::string("ZAM_MORSE_AUDIO=") + (server ? "device" : "none")};
    for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "PULSE_SERVER", "PULSE_RUNTIME_PATH"})
        if (const char* value = std::getenv(name); value != nullptr && server)
            env.push_back(std::string(name) + "=" + value);
    return env;
}

std::string scratchDir() {
    return makeScratchDir("zam-beside");
}

// A first run that leaves its parameter file in `dir`: later starts go straight to the title.
void makeParameterFile(const std::string& dir) {
    Terminal t(TerminalOptions{.audio = "none"});
    t.start();
    if (!t.waitFor("Dos ERROR Nr.: 2", std::chrono::seconds(10))) return;
    t.key("Enter");
    if (!t.waitFor("eXit   (exit programm)", std::chrono::seconds(30))) return;
    t.key("X");
    t.waitForExit(std::chrono::seconds(30));
    std::error_code ignored;
    std::filesystem::copy_file(t.path("vidarivo.par"), dir + "/vidarivo.par",
                               std::filesystem::copy_options::overwrite_existing, ignored);
}

struct MenuFigures {
    IdleFigures idle;
    double rssMiB = -1;
};

// The program (or cwcp in its place) in tmux, waiting in its first menu for a key.
MenuFigures measureMenu(const SoundPath& path, const std::string& cwcpSystem,
                        const std::string& parameterFileDir, int idleMs) {
    MenuFigures f;
    TerminalOptions options{.audio = "none", .environment = soundEnvironment(path.server)};
    // cwcp in the program's place: the harness's program becomes sh's $0.
    if (!cwcpSystem.empty()) options.launcher = "sh -c 'exec cwcp -s " + cwcpSystem + "'";
    Terminal t(options);
    std::error_code ignored;
    std::filesystem::copy_file(parameterFileDir + "/vidarivo.par", t.path("vidarivo.par"), ignored);
    t.start();
    const bool ready = cwcpSystem.empty()
                           ? t.waitFor("eXit   (exit programm)", std::chrono::seconds(30))
                           : (sleepMs(2000), true);
    const pid_t pid = t.programPid();
    if (!ready || pid <= 0) return f;
    sleepMs(1500);  // a quiet stream stops after a moment
    f.idle = measureIdle(pid, idleMs);
    f.rssMiB = statusField(pid, "VmRSS") / 1024.0;
    t.key(cwcpSystem.empty() ? "X" : "F12");
    return f;
}

double medianStartMs(const std::vector<std::string>& command, const std::string& dir,
                     const std::vector<std::string>& env, int runs) {
    std::vector<double> frames;
    for (int i = 0; i < runs; ++i)
        if (const StartTimes s = timeStart(command, dir, env); s.ran)
            frames.push_back(s.firstFrameMs);
    if (frames.empty()) return -1;
    std::sort(frames.begin(), frames.end());
    return frames[frames.size() / 2];
}

// From exec to exit, median of `runs`, output to /dev/null.
double medianRunMs(const std::vector<std::string>& command, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const std::int64_t start = monotonicNs();
        const pid_t child = fork();
        if (child == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            std::vector<char*> argv;
            for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        times.push_back(double(monotonicNs() - start) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::string besideCwcp(double ours, double theirs, const char* unit, int decimals) {
    if (ours < 0 || theirs <= 0) return "not measured";
    return fixed(ours, decimals) + " / " + fixed(theirs, decimals) + " " + unit + "  (" +
           fixed(ours / theirs, 2) + " x)";
}

}  // namespace

// The program beside cwcp (unixcw's curses trainer) on each sound path, interleaved: first
// frame, idle CPU and memory in the first menu, and --version.
void benchBesideCwcp(const BenchOptions& options) {
    printSection("Beside cwcp (ours / cwcp): first frame, main menu idle, memory, --version");
    if (!toolInstalled("cwcp")) {
        printFigure("cwcp", "not installed", "(Debian's cwcp package)");
        return;
    }
    const std::string dir = options.workDir + "/beside";
    std::filesystem::create_directories(dir);
    makeParameterFile(dir);
    const int runs = options.shortRun ? 3 : 15;
    const int idleMs = options.shortRun ? 1000 : 5000;
    printFigure("--version, median of exec to exit",
                besideCwcp(medianRunMs({options.binary, "--version"}, runs),
                           medianRunMs({"cwcp", "--version"}, runs), "ms", 2));
    for (const SoundPath& path : soundPaths) {
        const std::string serverDir = scratchDir();
        std::optional<PrivateSoundServer> server;
        if (path.server) {
            server.emplace(path.kind);
            if (!server->start(serverDir)) {
                printFigure(path.name, "no private server", server->why());
                server.reset();
                removeScratchDir(serverDir);
                continue;
            }
        }
        const std::vector<std::string> env = soundEnvironment(path.server);
        const double oursFrame = medianStartMs({options.binary}, dir, env, runs);
        const double cwcpFrame = medianStartMs({"cwcp", "-s", path.cwcpSystem}, dir, env, runs);
        const MenuFigures ours = measureMenu(path, "", dir, idleMs);
        const MenuFigures cwcp = measureMenu(path, path.cwcpSystem, dir, idleMs);
        const std::string label = std::string(path.name) + ": ";
        printFigure(label + "first frame, median", besideCwcp(oursFrame, cwcpFrame, "ms", 2),
                    "(target at most 1.5 x)");
        printFigure(label + "main menu idle CPU",
                    besideCwcp(ours.idle.cpuPercent, cwcp.idle.cpuPercent, "%", 3),
                    fixed(ours.idle.wakeupsPerSecond, 1) + " / " +
                        fixed(cwcp.idle.wakeupsPerSecond, 1) + " wake-ups/s  (target at most 1 x)");
        printFigure(label + "main menu memory (VmRSS)",
                    besideCwcp(ours.rssMiB, cwcp.rssMiB, "MiB", 1), "(target at most 1.5 x)");
        server.reset();
        removeScratchDir(serverDir);
    }
}
