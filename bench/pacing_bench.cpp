// Wall-clock pacing: a text of known nominal length keyed by sendText into a clock-paced sink,
// its wall time against the sum of the waits it asked for.
#include <unistd.h>
#include <cstdio>

#include "bench.h"
#include "practice/text_sender.h"
#include "shell/program_state.h"
#include "shell/settings.h"

namespace {

constexpr const char* groupLine = "PARIS CQ 599 73 ";

struct PacingResult {
    bool ran = false;
    std::string sink;
    double nominalMs = 0;
    double wallMs = 0;
};

// Fills the text buffer with groups until their nominal keying reaches the wanted length.
void fillText(double wantedMs) {
    double total = 0;
    for (int line = 1; line <= textBufferLines && total < wantedMs; ++line) {
        std::string text;
        while (text.size() + 16 <= 80 && total < wantedMs) {
            text += groupLine;
            total = 0;
            for (int l = 1; l < line; ++l)
                for (const NominalElement& e : nominalKeying(textBuffer[l].str()))
                    total += e.toneMs + e.gapMs;
            for (const NominalElement& e : nominalKeying(text)) total += e.toneMs + e.gapMs;
        }
        textBuffer[line] = text;
    }
}

PacingResult pace(const std::string& setting, double wantedMs) {
    PacingResult r;
    BenchMachine m;
    resetProgram(m);
    settings.speedCpm = 60;
    settings.speedStep = 0;
    recomputeDotUnit();
    fillText(wantedMs);
    sendColumn = 1;
    sendRow = 1;
    qsoSending = true;
    if (!openSink(setting)) return r;
    r.sink = sinkName();
    m.toSink = true;
    const std::int64_t virtualStart = m.nowMs();
    const std::int64_t wallStart = monotonicNs();
    sendText();
    r.wallMs = (monotonicNs() - wallStart) / 1e6;
    r.nominalMs = double(m.nowMs() - virtualStart);
    closeSink();
    setMachine(nullptr);
    r.ran = true;
    return r;
}

void report(const std::string& label, const PacingResult& r) {
    if (!r.ran) {
        printFigure(label, "not built yet");
        return;
    }
    const double off = (r.wallMs - r.nominalMs) / r.nominalMs * 100.0;
    printFigure(label + " (sink in use: " + r.sink + ")",
                fixed(r.wallMs / 1000, 3) + " s / " + fixed(r.nominalMs / 1000, 3) + " s",
                (off >= 0 ? "+" : "") + fixed(off, 3) + " %  (target within 0.1 %)");
}

}  // namespace

void benchPacing(const BenchOptions& options) {
    const double wantedMs = options.shortRun ? 3000 : 60000;
    printSection("Wall-clock pacing (sendText at 60 cpm, wall time / nominal length)");
    report("null sink", pace("none", wantedMs));
    const std::string wav = options.workDir + "/paced.wav";
    report("paced WAV sink", pace("wav:" + wav, wantedMs));
    unlink(wav.c_str());
    const PacingResult device = pace("device", options.shortRun ? 500 : wantedMs);
    if (device.ran && device.sink != "device")
        printFigure("sound device", "none on this machine",
                    "(the null sink took over; figure above)");
    else
        report("sound device", device);
}
