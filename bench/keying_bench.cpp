// Keying accuracy: the text sender's Morse written by the real machine's unpaced WAV sink,
// measured at half amplitude against the nominal length of every tone and gap; then the same
// measurement of a peer program's rendering of the same text.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "base/program_state.h"
#include "base/settings.h"
#include "bench.h"
#include "platform/sound.h"
#include "sending/text_sender.h"

namespace {

// Letters in both cases, digits, the punctuation the trainer keys, a run of spaces and a
// character without a code (shown and timed as a space).
constexpr const char* mixedText = "CQ de DL2ZAM = 599, 73?  Qrx 0/9 Tnx. Ok#Hw";
constexpr const char* shortText = "Cq 5/9, Ok?  7";
// At 10 cpm a dot unit is 600 ms: the shorter text keeps the recording at a few minutes.
constexpr const char* slowText = "CQ 5/9, ok?  73";
constexpr const char* peerText = "CQ DE DL2ZAM = 599, 73? QRX 0/9 TNX. OK HW";

constexpr int speeds[] = {10, 60, 150, 300};
constexpr int letterSpaces[] = {3, 7};
constexpr int dashWeights[] = {50, 100, 200};
constexpr int leadInMs = 50;

struct CaseResult {
    KeyingAccuracy accuracy;
    std::string keyedText;
};

CaseResult measureWav(const std::string& path, const std::vector<NominalElement>& nominal) {
    CaseResult r;
    WavAudio audio;
    if (!readWav(path, audio)) return r;
    const std::vector<Mark> marks = findMarks(audio);
    r.accuracy = compareKeying(marks, nominal, audio.sampleRate / 1000.0);
    r.keyedText = morseToText(marksToMorse(marks));
    return r;
}

// One line keyed by sendText into the unpaced WAV sink, with silence either side.
CaseResult keyOwnText(const BenchOptions& options, const std::string& text, int cpm, int space,
                      int dashWeight, int timingFactor = 6000) {
    BenchMachine m;
    resetProgram(m);
    settings.speedCpm = static_cast<std::int16_t>(cpm);
    settings.timingFactor = static_cast<std::int16_t>(timingFactor);
    settings.letterSpace = static_cast<std::int16_t>(space);
    settings.dashWeight = static_cast<std::int16_t>(dashWeight);
    settings.speedStep = 0;
    settings.badKeying = false;
    recomputeDotUnit();
    textBuffer[1] = text;
    sendColumn = 1;
    sendRow = 1;
    sentChars = 0;
    qsoSending = true;  // the text alone: no end sign, no report, no prompt
    const std::vector<NominalElement> nominal = nominalKeying(text);

    const std::string path = options.workDir + "/keying.wav";
    openSink("wav-fast:" + path);
    m.toSink = true;
    noSound();
    delayMs(leadInMs);
    sendText();
    delayMs(leadInMs);
    closeSink();
    setMachine(nullptr);
    CaseResult r = measureWav(path, nominal);
    unlink(path.c_str());
    return r;
}

std::string describe(const KeyingAccuracy& a) {
    if (!a.matched)
        return std::to_string(a.marks) + " marks for " + std::to_string(a.nominalTones) + " tones";
    return "tone " + fixed(a.worstTone, 2) + "  gap " + fixed(a.worstGap, 2) + "  whole " +
           fixed(a.totalError, 2);
}

// The same text rendered by ebook2cw (a Morse program of Debian), decoded to 48 kHz PCM by
// sox and measured with the same code. Its timing is the standard one: 1, 3, 7 units.
bool peerAvailable() {
    return std::system("command -v ebook2cw >/dev/null 2>&1 && command -v sox >/dev/null 2>&1") ==
           0;
}

CaseResult keyPeerText(const BenchOptions& options, const std::string& text, int cpm) {
    const std::string base = options.workDir + "/peer";
    {
        std::ofstream out(base + ".txt");
        out << text << "\n";
    }
    const int wpm = cpm / 5;
    const std::string command = "cd '" + options.workDir +
                                "' && ebook2cw -O -p -c - -s 48000 -f 800 -w " +
                                std::to_string(wpm) +
                                " -o peer peer.txt >/dev/null 2>&1 && sox peer.ogg -r 48000 -b 16 "
                                "-c 1 peer.wav 2>/dev/null";
    CaseResult r;
    if (std::system(command.c_str()) != 0) return r;
    BenchMachine m;  // for the Morse table and the settings of the nominal keying
    resetProgram(m);
    settings.speedCpm = static_cast<std::int16_t>(5 * wpm);  // ebook2cw: PARIS, 50 units a word
    settings.timingFactor = 6000;
    settings.letterSpace = 3;
    settings.dashWeight = 100;
    r = measureWav(base + ".wav", nominalKeying(text));
    setMachine(nullptr);
    for (const char* suffix : {".txt", ".ogg", ".wav"}) unlink((base + suffix).c_str());
    return r;
}

double worstOf(const KeyingAccuracy& a) {
    return std::max(a.worstTone, a.worstGap);
}

// Every speed the function keys step through (5 cpm apart), each also with a calibrated
// timing factor: ten times PARIS, its whole length against 500 exact units.
void benchSpeedSteps(const BenchOptions& options) {
    printSection("Keying drift over PARIS x 10 at every speed step (WAV sink, 48 kHz)");
    std::string paris;
    for (int i = 0; i < 10; ++i) paris += "PARIS ";
    constexpr int timingFactors[] = {6000, 5900};
    const int step = options.shortRun ? 145 : 5;
    double worstDrift = 0, worstElement = 0;
    std::string worstCase = "-";
    int cases = 0, unmatched = 0;
    for (int factor : timingFactors) {
        for (int cpm = 10; cpm <= 300; cpm += step) {
            const CaseResult r = keyOwnText(options, paris, cpm, 3, 100, factor);
            ++cases;
            if (!r.accuracy.matched) {
                ++unmatched;
                continue;
            }
            worstElement = std::max(worstElement, worstOf(r.accuracy));
            if (std::abs(r.accuracy.totalError) < std::abs(worstDrift)) continue;
            worstDrift = r.accuracy.totalError;
            worstCase = std::to_string(cpm) + " cpm, timing factor " + std::to_string(factor);
        }
    }
    printFigure("speeds measured", std::to_string(cases),
                unmatched == 0 ? "" : std::to_string(unmatched) + " keyed other marks");
    printFigure("largest drift over PARIS x 10", fixed(worstDrift, 2) + " samples",
                "at " + worstCase + "  (target: at most 1)");
    printFigure("largest tone or gap error", fixed(worstElement, 2) + " samples");
}

}  // namespace

void benchKeying(const BenchOptions& options) {
    printSection("Keying accuracy (sendText -> WAV sink, 48 kHz, lengths at half amplitude)");
    if (!ZAM_BENCH_REAL_SINK) {
        printFigure("real machine's WAV sink", "not built yet", "(nothing measured)");
        return;
    }
    printFigure("case", "largest |error| in samples", "(target: at most 1; whole = drift)");
    double worst = 0, worstDrift = 0;
    bool allMatched = true;
    for (int cpm : speeds) {
        for (int space : letterSpaces) {
            for (int weight : dashWeights) {
                const std::string text =
                    options.shortRun ? shortText : (cpm <= 10 ? slowText : mixedText);
                const CaseResult r = keyOwnText(options, text, cpm, space, weight);
                allMatched = allMatched && r.accuracy.matched;
                worst = std::max(worst, worstOf(r.accuracy));
                worstDrift = std::max(worstDrift, std::abs(r.accuracy.totalError));
                char label[64];
                std::snprintf(label, sizeof label, "%3d cpm  letter space %d  dash %3d%%", cpm,
                              space, weight);
                // Decoded by mark length, which only the standard dash tells from a dot.
                printFigure(label, describe(r.accuracy),
                            weight == 100 ? "\"" + r.keyedText + "\"" : "");
            }
        }
    }
    printFigure("largest tone or gap error, all cases", fixed(worst, 2) + " samples",
                allMatched ? "" : "(some cases keyed other marks than nominal)");
    printFigure("largest whole-text drift, all cases", fixed(worstDrift, 2) + " samples");
    benchSpeedSteps(options);

    printSection("Keying accuracy beside a peer (ebook2cw, same text, same measurement)");
    if (!peerAvailable()) {
        printFigure("ebook2cw or sox", "not installed", "(scripts/install-deps.sh --tests)");
        return;
    }
    printFigure("speed", "ours / ebook2cw, samples", "ebook2cw error / ours; whole-text drift");
    for (int cpm : speeds) {
        if (options.shortRun && cpm != 60) continue;
        const std::string text = cpm <= 10 ? "CQ 5/9, OK? 73" : peerText;
        const CaseResult own = keyOwnText(options, text, cpm, 3, 100);
        const CaseResult peer = keyPeerText(options, text, cpm);
        char label[64];
        std::snprintf(label, sizeof label, "%3d cpm (%d wpm)  letter space 3  dash 100%%", cpm,
                      cpm / 5);
        const double ours = worstOf(own.accuracy), theirs = worstOf(peer.accuracy);
        const std::string value =
            fixed(ours, 2) + " / " +
            (peer.accuracy.matched ? fixed(theirs, 2) : describe(peer.accuracy));
        std::string ratio = "-";
        if (peer.accuracy.matched && own.accuracy.matched)
            ratio = (ours < 0.01 ? "over " + fixed(theirs / 0.01, 0) + " (ours below 0.01)"
                                 : fixed(theirs / ours, 1)) +
                    "  drift " + fixed(own.accuracy.totalError, 1) + " / " +
                    fixed(peer.accuracy.totalError, 1);
        printFigure(label, value, ratio);
    }
}
