// The hand-key decoder's sample loop on the real machine's clock-paced sinks, with the key
// held by a script that follows the wall clock as a person's hand would:
// - side-tone latency: from a key edge to the half-amplitude point of the tone edge it causes,
//   taken from the paced WAV sink, whose sample n sounds n / 48000 s after the sink opened;
// - cost: CPU time per second of the run and the largest gap between two samples of the key.
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "base/program_state.h"
#include "bench.h"
#include "platform/sound.h"

#if __has_include("keyer/decoder.h")
#include "keyer/decoder.h"
#define ZAM_BENCH_DECODER 1
#else
#define ZAM_BENCH_DECODER 0
#endif

namespace {

constexpr std::int64_t nsPerMs = 1'000'000;

// Key-down periods in wall time from the start of the run: dots and dashes at about 60 cpm
// with letter gaps, each edge moved by a different fraction of a millisecond so that the
// edges fall on every phase of the 1 ms sample loop.
struct KeyScript {
    std::vector<std::pair<std::int64_t, std::int64_t>> downs;  // [down, up) in ns after start
    std::int64_t startNs = 0;

    int buttonsAt(std::int64_t wallNs) const {
        const std::int64_t t = wallNs - startNs;
        for (const auto& [down, up] : downs)
            if (t >= down && t < up) return mouseLeftButton;
        return 0;
    }

    std::int64_t nextChangeNs(std::int64_t wallNs) const {
        const std::int64_t edge = nextEdgeAfter(downs, wallNs - startNs);
        return edge < 0 ? -1 : startNs + edge;
    }
};

[[maybe_unused]] KeyScript makeScript(std::int64_t lengthMs) {
    KeyScript s;
    std::int64_t t = 300 * nsPerMs;
    const std::int64_t endNs = (lengthMs - 300) * nsPerMs;
    for (int i = 0; t < endNs; ++i) {
        const std::int64_t phase = (i * 137 % 1000) * 1000;  // 0 .. 999 us
        const std::int64_t down = (i % 3 == 1 ? 300 : 100) * nsPerMs + phase;
        s.downs.push_back({t + phase, t + phase + down});
        t += down + (i % 4 == 3 ? 300 : 100) * nsPerMs;
    }
    return s;
}

struct DecoderRun {
    bool ran = false;
    std::string sink;
    double wallS = 0;
    double cpuS = 0;
    double largestGapMs = 0;
    std::int64_t gapsAbove2ms = 0;
    std::int64_t polls = 0;
    std::vector<double> seenMs;  // per edge: wall time until a sample saw it
    KeyScript script;
    std::int64_t sinkStartNs = 0;
};

DecoderRun runDecoder(const std::string& setting, std::int64_t lengthMs) {
    DecoderRun r;
#if ZAM_BENCH_DECODER
    BenchMachine m;
    resetKeyerProgram(m);
    r.script = makeScript(lengthMs);
    int lastButtons = 0;
    std::size_t nextEdge = 0;  // edges in order: down 0, up 0, down 1, ...
    m.wallButtons = [&](std::int64_t now) {
        const int buttons = r.script.buttonsAt(now);
        if (buttons != lastButtons && nextEdge / 2 < r.script.downs.size()) {
            const auto& [down, up] = r.script.downs[nextEdge / 2];
            const std::int64_t edge = r.script.startNs + (nextEdge % 2 == 0 ? down : up);
            r.seenMs.push_back(double(now - edge) / nsPerMs);
            ++nextEdge;
        }
        lastButtons = buttons;
        return buttons;
    };
    m.nextButtonChange = [&](std::int64_t now) { return r.script.nextChangeNs(now); };
    m.typeKeys("x", lengthMs);  // on the sink's timeline, which the wall clock follows
    if (!openSink(setting)) return r;
    r.sinkStartNs = monotonicNs();
    r.script.startNs = r.sinkStartNs;
    r.sink = sinkName();
    m.toSink = true;
    const std::int64_t cpuStart = processCpuNs();
    runKeyerDecoding();
    r.cpuS = double(processCpuNs() - cpuStart) / 1e9;
    r.wallS = double(monotonicNs() - r.sinkStartNs) / 1e9;
    closeSink();
    setMachine(nullptr);
    r.largestGapMs = double(m.largestPollGapNs) / nsPerMs;
    r.gapsAbove2ms = m.longPollGaps;
    r.polls = m.polls;
    r.ran = true;
#else
    (void)setting;
    (void)lengthMs;
#endif
    return r;
}

struct Spread {
    double mean = 0, largest = 0, smallest = 0;
};
Spread spread(const std::vector<double>& values) {
    Spread s;
    if (values.empty()) return s;
    s.smallest = values.front();
    for (double v : values) {
        s.mean += v / double(values.size());
        s.largest = std::max(s.largest, v);
        s.smallest = std::min(s.smallest, v);
    }
    return s;
}

std::string describe(const Spread& s) {
    return fixed(s.mean, 2) + " mean, " + fixed(s.smallest, 2) + ".." + fixed(s.largest, 2);
}

void latency(const BenchOptions& options) {
    const std::string path = options.workDir + "/sidetone.wav";
    const DecoderRun r = runDecoder("wav:" + path, options.shortRun ? 2000 : 10000);
    if (!r.ran) {
        printFigure("decoder or sink", "not built yet");
        return;
    }
    WavAudio audio;
    readWav(path, audio);
    const std::vector<Mark> marks = findMarks(audio);
    unlink(path.c_str());
    std::vector<double> rise, fall;
    const std::size_t n = std::min(marks.size(), r.script.downs.size());
    for (std::size_t i = 0; i < n; ++i) {
        const double startMs = marks[i].start / benchSamplesPerMs;
        const double endMs = marks[i].end / benchSamplesPerMs;
        rise.push_back(startMs - double(r.script.downs[i].first) / nsPerMs);
        fall.push_back(endMs - double(r.script.downs[i].second) / nsPerMs);
    }
    printFigure("key presses / side-tone marks",
                std::to_string(r.script.downs.size()) + " / " + std::to_string(marks.size()),
                "(sink: " + r.sink + ")");
    printFigure("key edge -> seen by a sample, ms", describe(spread(r.seenMs)));
    printFigure("key down -> tone at half amplitude, ms", describe(spread(rise)),
                "(target at most 15)");
    printFigure("key up -> tone at half amplitude, ms", describe(spread(fall)),
                "(target at most 15)");
    printNote(
        "the WAV sink's own lead; on a sound device the callback makes the side tone: see the"
        " sidetone benchmark");
    std::vector<double> riseMs, fallMs;
    for (const Mark& mk : marks) {
        riseMs.push_back(edgeMs(audio, mk, true));
        fallMs.push_back(edgeMs(audio, mk, false));
    }
    printFigure("side-tone edges, 10-90 %, ms",
                "rise " + describe(spread(riseMs)) + "; fall " + fixed(spread(fallMs).mean, 2),
                "(shaped; a switched tone: a quarter period, 0.3 at 800 Hz)");
}

void cost(const BenchOptions& options) {
    const std::int64_t lengthMs = options.shortRun ? 1000 : 10000;
    const std::string loadBefore = loadAverage();
    const DecoderRun r = runDecoder("none", lengthMs);
    if (!r.ran) {
        printFigure("decoder or sink", "not built yet");
        return;
    }
    printFigure("run (null sink)",
                fixed(r.wallS, 2) + " s wall, " + std::to_string(r.polls) + " samples",
                fixed(r.polls / r.wallS, 0) + " samples/s");
    printFigure("CPU per second of decoding", fixed(r.cpuS / r.wallS * 100, 2) + " % of a core",
                "(keyed half the time; at rest: the program benchmark)");
    // The key at rest is not sampled: what counts is how soon a sample sees an edge.
    printFigure("key edge -> seen by a sample, ms", describe(spread(r.seenMs)), "(target about 1)");
    printFigure("largest gap between two samples", fixed(r.largestGapMs, 3) + " ms",
                std::to_string(r.gapsAbove2ms) + " above 2 ms (waits for the key at rest)");
    const SleepLoopGaps bare = bareSleepLoop(lengthMs);
    printFigure("the same machine, bare 1 ms sleep loop",
                fixed(double(bare.largestNs) / nsPerMs, 3) + " ms largest",
                std::to_string(bare.above2ms) + " gaps above 2 ms  (load average " + loadBefore +
                    ", " + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " cores)");
}

}  // namespace

void benchDecoder(const BenchOptions& options) {
    printSection("Hand-key decoder: side-tone latency (paced WAV sink, key by the wall clock)");
    latency(options);
    printSection("Hand-key decoder: cost of the sample loop (null sink, scripted key)");
    cost(options);
}
