// Wall-clock pacing: a text of known nominal length keyed by sendText into a clock-paced sink,
// its wall time against the sum of the waits it asked for.
#include <unistd.h>
#include <cstdio>

#include "base/program_state.h"
#include "base/settings.h"
#include "bench.h"
#include "sending/text_sender.h"

namespace {

constexpr std::size_t shortLine = 14;

struct PacingResult {
    bool ran = false;
    std::string sink;
    double nominalMs = 0;
    double wallMs = 0;
    std::vector<NominalElement> nominal;  // of the whole buffer, line gaps included
};

// The nominal keying of every line of the buffer; a further word gap between two lines.
std::vector<NominalElement> nominalOfBuffer() {
    std::vector<NominalElement> all;
    for (int line = 1; line <= textBufferLines; ++line) {
        if (textBuffer[line].empty()) continue;
        if (!all.empty()) all.back().gapMs += 2 * (settings.letterSpace - 1) * settings.dotUnit;
        for (const NominalElement& e : nominalKeying(textBuffer[line].str())) all.push_back(e);
    }
    return all;
}

// Fills the text buffer word by word until its nominal keying reaches the wanted length, in
// short lines, so that the gaps between lines are keyed too.
void fillText(double wantedMs) {
    static const char* const words[] = {"PARIS ", "CQ ", "599 ", "73 ", "QRL? "};
    double total = 0;
    for (int line = 1, w = 0; line <= textBufferLines && total < wantedMs; ++line) {
        std::string text;
        while (text.size() + 6 <= shortLine && total < wantedMs) {
            const std::string word = words[w++ % 5];
            text += word;
            for (const NominalElement& e : nominalKeying(word)) total += e.toneMs + e.gapMs;
        }
        textBuffer[line] = text;
    }
}

PacingResult pace(const std::string& setting, double wantedMs, int cpm) {
    PacingResult r;
    BenchMachine m;
    resetProgram(m);
    settings.speedCpm = static_cast<std::int16_t>(cpm);
    settings.speedStep = 0;
    recomputeDotUnit();
    fillText(wantedMs);
    r.nominal = nominalOfBuffer();
    sendColumn = 1;
    sendRow = 1;
    qsoSending = true;
    const QuietStderr quiet;  // the sound library's chatter while it looks for a device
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
                (off >= 0 ? "+" : "") + fixed(off, 3) + " % = " + fixed(r.wallMs - r.nominalMs, 1) +
                    " ms  (target within 0.1 %)");
}

}  // namespace

void benchPacing(const BenchOptions& options) {
    const double wantedMs = options.shortRun ? 2000 : 60000;
    const int cpm = options.shortRun ? 300 : 60;
    printSection("Wall-clock pacing (sendText at " + std::to_string(cpm) +
                 " cpm, wall time / nominal length)");
    printNote(
        "sendText returns when its last sample is rendered, up to the sink's lead before it is "
        "due");
    report("null sink", pace("none", wantedMs, cpm));
    const std::string wav = options.workDir + "/paced.wav";
    const PacingResult paced = pace("wav:" + wav, wantedMs, cpm);
    report("paced WAV sink", paced);
    // The paced recording keyed in real time: a program that fell behind the clock by more
    // than the sink's lead would show as a longer gap here.
    WavAudio audio;
    if (paced.ran && readWav(wav, audio)) {
        const KeyingAccuracy a = compareKeying(findMarks(audio), paced.nominal, benchSamplesPerMs);
        printFigure("  its keying, every tone and gap, real time",
                    a.matched ? "tone " + fixed(a.worstTone, 2) + "  gap " + fixed(a.worstGap, 2) +
                                    "  whole " + fixed(a.totalError, 2)
                              : std::to_string(a.marks) + " marks for " +
                                    std::to_string(a.nominalTones) + " tones",
                    "samples  (target at most 1)");
    }
    unlink(wav.c_str());
    const PacingResult device = pace("device", wantedMs, cpm);
    if (device.ran && device.sink != "device")
        printFigure("sound device", "none on this machine",
                    "(the null sink took over; figure above)");
    else
        report("sound device", device);
}
