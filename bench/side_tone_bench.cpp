// The side tone on the default sound path, as a student hears it: a private sound server as a
// desktop runs it, with a null sink, stands in for the desktop's own. On PipeWire the program
// plays through PipeWire's own protocol (and once more through PortAudio, for comparison); on
// PulseAudio through its own protocol. The server's monitor is recorded, each piece stamped as
// it arrives, on PipeWire each sample also on the sink's clock
// (tests/support/private_sound_server). The hand-key decoder runs in-process on the real machine's
// sound device, the key held by a script that follows the wall clock, and each key-down edge is
// timed to the first tone sample it causes: on PipeWire where the sink took it, on PulseAudio its
// arrival. A dropout is a silence inside a tone. Each server is measured at rest and with every
// core busy; PulseAudio busy once more with all its threads real-time (ZAM_BENCH_SIDETONE_LOADED_S
// sets the length of each busy run in seconds, ZAM_BENCH_SIDETONE_REALTIME_S that of the
// real-time one, 0 leaving it out, ZAM_BENCH_SIDETONE_SERVER=PipeWire or PulseAudio picks one,
// ZAM_BENCH_SIDETONE_QUANTUM=1024 forces PipeWire's graph to that many frames a cycle, as
// Debian's settings for a virtual machine do).
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>

#include "bench.h"
#include "keyer/decoder.h"
#include "support/private_sound_server.h"

#if ZAM_BENCH_REAL_SINK
#include "platform/real/sound/audio_device.h"
#endif

namespace {

constexpr std::int64_t nsPerMs = 1'000'000;
// A tone sample: above 2 % of the full amplitude, reached 0.35 ms into the 4 ms edge.
constexpr int toneThreshold = 330;
constexpr int dropoutSamples = 24;  // 0.5 ms below it inside a tone; a sine crosses in < 1
constexpr int maxDropoutsTold = 5;
constexpr int signalSignChangesPerMs = 4;

[[noreturn]] void spin() {
    volatile unsigned long n = 0;
    for (;;) {
        const unsigned long next = n + 1;
        n = next;
    }
}

// Every core busy: one spinning child a core, ended by its PID.
struct CoreLoad {
    std::vector<ChildProcess> spinners;
    explicit CoreLoad(long cores) {
        for (long i = 0; i < cores; ++i) {
            ChildProcess c;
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
        for (ChildProcess& c : spinners) stopChild(c, SIGKILL);
    }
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
    double outputLatencyAtEndMs = 0;  // longer where the stream lengthened its period
    bool realTime = false;
    long underflows = 0;
    std::string sink;
    std::string api;  // the device's sound system
    std::int64_t startNs = 0;
    double stolenMs = 0;  // steal time of the machine's cores during the run (a virtual machine)
    double wallMs = 0;    // how long the decoder ran by the wall clock
    std::int64_t lengthMs = 0;  // keyed for, on the decoder's own clock
};

// The steal time of all cores so far, in ms: what the host of a virtual machine kept for
// itself while its cores had work.
double stealMs() {
    FILE* f = std::fopen("/proc/stat", "r");
    if (f == nullptr) return 0;
    unsigned long long v[8] = {};
    const int n = std::fscanf(f, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &v[0], &v[1], &v[2],
                              &v[3], &v[4], &v[5], &v[6], &v[7]);
    std::fclose(f);
    return n == 8 ? 1000.0 * double(v[7]) / double(sysconf(_SC_CLK_TCK)) : 0;
}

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
    // Ends the decoder's wait for a key at rest, as the terminal's mouse report would.
    m.nextButtonChange = [&](std::int64_t now) {
        const std::int64_t edge = nextEdgeAfter(run.presses, now - startNs);
        return edge < 0 ? -1 : startNs + edge;
    };
    m.typeKeys("xx", lengthMs);  // the second leaves the fist report a long run ends with
    const QuietStderr quiet;     // the sound library's messages, about underruns too
    openSink(setting);
    waitForAudioDevice();  // it opens alongside; the figures are the open device's
    run.sink = sinkName();
    run.api = audioDeviceSoundSystem();
    run.outputLatencyMs = audioDeviceOutputLatencyMs();
    run.realTime = audioDeviceRealTime();
    m.toSink = true;
    const double stealBefore = stealMs();
    startNs = run.startNs = monotonicNs();
    runKeyerDecoding();
    run.stolenMs = stealMs() - stealBefore;
    run.wallMs = double(monotonicNs() - startNs) / nsPerMs;
    run.lengthMs = lengthMs;
    run.underflows = audioDeviceUnderflows();
    run.outputLatencyAtEndMs = audioDeviceOutputLatencyMs();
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
    int duringSignal = 0;           // presses left out: the decoder sent its timing signal
    int dropouts = 0;
    double silentMs = 0;        // their length together
    std::string firstDropouts;  // when (seconds into the run) and how long (ms)
};

bool loud(std::int16_t sample) {
    return std::abs(int(sample)) >= toneThreshold;
}

// The decoder's timing signal at KA and at the closing sign (3200 Hz), told apart from the
// side tone (800 Hz) by the sign changes in each millisecond: about 6 against 1.6.
std::vector<bool> timingSignalMilliseconds(const std::vector<std::int16_t>& samples) {
    std::vector<bool> signal(samples.size() / benchSamplesPerMs);
    for (std::size_t ms = 0; ms < signal.size(); ++ms) {
        int changes = 0;
        for (std::size_t i = ms * benchSamplesPerMs + 1; i < (ms + 1) * benchSamplesPerMs; ++i)
            if ((samples[i - 1] < 0) != (samples[i] < 0)) ++changes;
        signal[ms] = changes >= signalSignChangesPerMs;
    }
    return signal;
}

// When a sample counts as heard: where the sink took it on its own clock (PipeWire), or when
// it reached the recorder (PulseAudio's parec, and PipeWire's capture for comparison: the
// monitor of the sink that drives the graph reaches its readers one cycle later).
enum class HeardAt { sink, recorder };

// Finds each press's tone in the recording: its first loud sample after the key went down,
// then silences inside it while the key was still held (samples heard before the key went
// up). A press during the timing signal is left out: the signal hides the key by design.
ToneFigures measure(ServerRecording& recording, const KeyedRun& run, HeardAt heard) {
    usleep(100'000);  // the last tone's end reaches the recorder
    ServerRecording r;
    {
        const std::lock_guard guard(recording.lock);
        r.samples = recording.samples;
        r.arrivals = recording.arrivals;
        r.sinkTimes = recording.sinkTimes;
    }
    const auto timeOf = [&](std::size_t sample) {
        return heard == HeardAt::sink ? r.atSinkOf(sample) : r.arrivalOf(sample);
    };
    const std::vector<bool> signal = timingSignalMilliseconds(r.samples);
    const auto signalBetween = [&](std::size_t from, std::size_t to) {
        for (std::size_t ms = from / benchSamplesPerMs;
             ms < signal.size() && ms * benchSamplesPerMs < to; ++ms)
            if (signal[ms]) return true;
        return false;
    };
    ToneFigures f;
    std::size_t s = 0;
    for (std::size_t p = 0; p < run.presses.size(); ++p) {
        const auto [downNs, upNs] = run.presses[p];
        const std::int64_t nextNs =
            p + 1 < run.presses.size() ? run.presses[p + 1].first : INT64_MAX;
        while (s < r.samples.size() && timeOf(s) <= downNs) ++s;
        std::size_t end = s;  // the first sample that arrived after the next press
        while (end < r.samples.size() && timeOf(end) < nextNs) ++end;
        if (signalBetween(s, end)) {
            ++f.duringSignal;
            s = end;
            continue;
        }
        while (s < end && !loud(r.samples[s])) ++s;
        if (s >= end) {
            ++f.missing;
            continue;
        }
        f.latencyMs.push_back(double(timeOf(s) - downNs) / nsPerMs);
        for (std::size_t i = s, quiet = 0; i < end && timeOf(i) < upNs; ++i) {
            if (!loud(r.samples[i])) {
                ++quiet;
                continue;
            }
            if (quiet >= dropoutSamples) {
                ++f.dropouts;
                f.silentMs += double(quiet) / benchSamplesPerMs;
                if (f.dropouts <= maxDropoutsTold)
                    f.firstDropouts += fixed(double(timeOf(i) - run.startNs) / 1e9, 1) +
                                       " s: " + fixed(double(quiet) / benchSamplesPerMs, 1) +
                                       " ms; ";
            }
            quiet = 0;
        }
        s = end;
    }
    return f;
}

std::string minMedianMax(std::vector<double> v) {
    if (v.empty()) return "none";
    std::sort(v.begin(), v.end());
    return fixed(v.front(), 1) + " / " + fixed(v[v.size() / 2], 1) + " / " + fixed(v.back(), 1);
}

// On PipeWire the tone's figures on the sink's clock, and beside them when the recorder got it.
void report(const std::string& phase, ServerRecording& recording, const KeyedRun& run) {
    const bool sinkClock = !recording.sinkTimes.empty();
    const ToneFigures f = measure(recording, run, sinkClock ? HeardAt::sink : HeardAt::recorder);
    printFigure(phase + ": presses / tones found",
                std::to_string(run.presses.size()) + " / " + std::to_string(f.latencyMs.size()),
                "(sink: " + run.sink + "; " + std::to_string(f.duringSignal) +
                    " during the decoder's timing signal, left out)");
    printFigure(
        phase + (sinkClock ? ": key down -> tone at the sink, ms" : ": key down -> tone, ms"),
        minMedianMax(f.latencyMs),
        sinkClock ? "min / median / max, on the sink's clock"
                  : "min / median / max, as the recorder got it");
    printFigure(phase + ": of that, until the decoder saw it", minMedianMax(run.seenMs));
    if (sinkClock)
        printFigure(phase + ": key down -> tone at the recorder, ms",
                    minMedianMax(measure(recording, run, HeardAt::recorder).latencyMs),
                    "(the sink's monitor reaches it a cycle later)");
    printFigure(phase + ": dropouts inside tones", std::to_string(f.dropouts),
                fixed(f.silentMs, 1) + " ms silent; device underflows " +
                    std::to_string(run.underflows) + " (target: none)");
    if (!f.firstDropouts.empty()) printNote("the first dropouts at " + f.firstDropouts);
    if (run.outputLatencyAtEndMs != run.outputLatencyMs)
        printFigure(
            phase + ": the device's latency at the end", fixed(run.outputLatencyAtEndMs, 1) + " ms",
            "(from " + fixed(run.outputLatencyMs, 1) + " ms: a longer period after underruns)");
    printFigure(phase + ": the decoder's run by the wall clock", fixed(run.wallMs / 1000, 1) + " s",
                "(keyed for " + fixed(double(run.lengthMs) / 1000, 1) +
                    " s by its own clock; presses after its end find no tone)");
    printFigure(phase + ": time the host took from the virtual cores",
                fixed(run.stolenMs, 0) + " ms", "(steal time, all cores together)");
}

// ZAM_BENCH_SIDETONE_SERVER=PipeWire or PulseAudio measures only that one.
bool serverWanted(SoundServerKind kind) {
    const char* only = std::getenv("ZAM_BENCH_SIDETONE_SERVER");
    return only == nullptr || soundServerName(kind) == only;
}

std::int64_t loadedLengthMs(const BenchOptions& options) {
    if (const char* s = std::getenv("ZAM_BENCH_SIDETONE_LOADED_S")) return std::atoll(s) * 1000;
    return options.shortRun ? 5000 : 60000;
}

// The busy run with the server's threads real-time, apart, so that a long busy run need not
// be made twice.
std::int64_t realTimeRunMs(const BenchOptions& options) {
    if (const char* s = std::getenv("ZAM_BENCH_SIDETONE_REALTIME_S")) return std::atoll(s) * 1000;
    return loadedLengthMs(options);
}

#if ZAM_BENCH_REAL_SINK
// At rest, then with every core busy; on PulseAudio once more with all the server's threads
// real-time, as PipeWire runs its data path.
void benchOnServer(SoundServerKind kind, const BenchOptions& options) {
    const std::string name = soundServerName(kind);
    PrivateSoundServer server(kind);
    if (!server.start(options.workDir)) {
        printNote(name + " skipped: " + server.why());
        return;
    }
    if (const char* quantum = std::getenv("ZAM_BENCH_SIDETONE_QUANTUM");
        quantum != nullptr && kind == SoundServerKind::pipeWire)
        printFigure(name + ": the graph's quantum forced to", std::string(quantum) + " frames",
                    server.forceQuantum(std::atoi(quantum)) ? "" : "(pw-metadata failed)");
    if (kind == SoundServerKind::pipeWire) {
        const std::optional<double> error = server.sinkClockErrorMs();
        printFigure(name + ": the recorder's sink clock, checked with a sample of its own",
                    error ? fixed(*error, 2) + " ms off" : "the sample was not found",
                    "(0: the sample at the time of the cycle that played it)");
    }
    const auto [realTime, threads] = server.realTimeThreads();
    printFigure(name + ": the server's threads real-time",
                std::to_string(realTime) + " of " + std::to_string(threads),
                kind == SoundServerKind::pulseAudio
                    ? "(its sink thread; the main thread at nice -11)"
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
    report(name + ", at rest", server.recording(), rest);
    const CoreLoad load(sysconf(_SC_NPROCESSORS_ONLN));
    const KeyedRun busy = keyDecoder(loadedLengthMs(options));
    report(name + ", every core busy", server.recording(), busy);
    printFigure(name + ": load average while busy", loadAverage(),
                "(" + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " cores)");
    if (kind == SoundServerKind::pipeWire) {
        // What PortAudio would give here: ALSA's pulse plugin to PipeWire's pulse protocol.
        const KeyedRun pulse = keyDecoder(options.shortRun ? 5000 : 20000, "portaudio");
        report(name + " through PortAudio, busy", server.recording(), pulse);
        return;
    }
    if (realTimeRunMs(options) == 0) return;
    if (!server.raiseToRealTime()) {
        printNote(name + ": the server's threads cannot be made real-time here: run skipped");
        return;
    }
    const KeyedRun rt = keyDecoder(realTimeRunMs(options));
    report(name + ", busy, all its threads real-time", server.recording(), rt);
    printFigure(name + ": load average while busy", loadAverage());
}
#endif

}  // namespace

void benchSideTone(const BenchOptions& options) {
    printSection("Side tone on the sound device: a private sound server, as a desktop runs it");
#if ZAM_BENCH_REAL_SINK
    for (const SoundServerKind kind : {SoundServerKind::pipeWire, SoundServerKind::pulseAudio})
        if (serverWanted(kind)) benchOnServer(kind, options);
    printNote(
        "paths: the decoder's sample loop in-process -> on PipeWire its own protocol, the"
        " buffers filled in the library's real-time thread; on PulseAudio its own protocol, the"
        " buffers filled in the threaded main loop's thread; 'through PortAudio': PortAudio's"
        " callback -> ALSA's pulse plugin -> the server's pulse protocol");
    printNote(
        "a tone sample counts when the sink takes it: on PipeWire its own capture of the"
        " monitor, each sample on the sink's clock (the cycle before the one that brings it, as"
        " the check with a sample of its own shows); on PulseAudio when parec gets it in 1 ms"
        " fragments");
#else
    (void)options;
    printFigure("sound sink", "not built yet");
#endif
}
