// Shared pieces of the benchmarks: the machine that drives the program code in-process, the
// clocks, the nominal keying of a text, and how a figure is printed.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/test_machine.h"
#include "support/wav_analysis.h"

#if __has_include("platform/real/sound/audio_output.h")
#define ZAM_BENCH_REAL_SINK 1
#else
#define ZAM_BENCH_REAL_SINK 0
#endif

struct BenchOptions {
    bool shortRun = false;          // each benchmark briefly: only to see that it runs
    std::string binary;             // the built zam-morse
    std::string workDir;            // a temporary directory for WAV files and program runs
    std::vector<std::string> only;  // names of the benchmarks to run; empty: all
};

constexpr int benchSampleRate = 48000;
constexpr int benchSamplesPerMs = benchSampleRate / 1000;

// The test machine with its tone and delay also sent to the real machine's sound sink, so the
// program's own keying is rendered, paced and written exactly as in the built program. The
// mouse buttons may follow the wall clock instead of the virtual one (a key held by a person).
class BenchMachine : public TestMachine {
  public:
    bool toSink = false;
    std::function<int(std::int64_t wallNs)> wallButtons;  // mouse buttons at a monotonic time
    // When the buttons next change after a monotonic time (-1: never): as a terminal's mouse
    // report would, that ends a wait for input.
    std::function<std::int64_t(std::int64_t wallNs)> nextButtonChange;
    std::int64_t lastPollNs = 0;
    std::int64_t largestPollGapNs = 0;
    std::int64_t longPollGaps = 0;  // gaps above 2 ms
    std::int64_t polls = 0;

    void setTone(int hz) override;
    void setSideTone(int hz) override;
    void delay(int ms) override;
    void delayExact(double ms) override;
    void startBand(const BandConditions& band) override;
    void stopBand() override;
    MouseState mouseState() override;
    // With the sink: sleeps until the next button change or ms by the wall clock; the virtual
    // clock follows the wall time slept and the sink its clock, as on the real machine.
    void waitForInput(int ms) override;

  private:
    std::int64_t wallOriginNs_ = 0;  // the first wait: the wall and the virtual clock then
    std::int64_t virtualOriginMs_ = 0;
};

// The first edge of key-down periods [down, up), in order on one time line, after t; -1 when
// none is left.
std::int64_t nextEdgeAfter(const std::vector<std::pair<std::int64_t, std::int64_t>>& periods,
                           std::int64_t t);

// The machine's own floor: a bare loop sleeping to 1 ms deadlines, as the sample loop does.
struct SleepLoopGaps {
    std::int64_t largestNs = 0;
    std::int64_t above2ms = 0;
};
SleepLoopGaps bareSleepLoop(std::int64_t lengthMs);

// A fresh program state with start values and the Morse table, on the given machine.
void resetProgram(BenchMachine& m);
// The same for a keyer run with the mouse as the only key: no partner station, no speed
// adaptation, one screen.
void resetKeyerProgram(BenchMachine& m);

std::int64_t monotonicNs();
std::string loadAverage();  // of the last minute, as /proc/loadavg gives it
std::int64_t processCpuNs();

// The sink of the real machine: false (and nothing opened) when it is not built yet.
bool openSink(const std::string& setting);
void closeSink();
std::string sinkName();  // the sink in use after openSink, as a word

// Sends stderr to /dev/null while it lives (the sound library's messages about devices).
struct QuietStderr {
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;
    int saved = -1;
};

// One tone and the silence after it, in milliseconds, as the text sender keys a text.
struct NominalElement {
    double toneMs = 0;
    double gapMs = 0;  // silence up to the next tone (the last element's is what follows it)
};
// The elements of one line of text at the current settings (the exact dot unit, weights,
// letter space).
std::vector<NominalElement> nominalKeying(const std::string& line);

// How closely the marks of a recording follow the nominal keying, in samples.
struct KeyingAccuracy {
    bool matched = false;  // as many marks as nominal tones
    std::size_t marks = 0;
    std::size_t nominalTones = 0;
    double worstTone = 0;   // largest |tone length - nominal|
    double worstGap = 0;    // largest |gap length - nominal|
    double totalError = 0;  // whole text: (last end - first start) - nominal sum
    double frequencyHz = 0;
};
KeyingAccuracy compareKeying(const std::vector<Mark>& marks,
                             const std::vector<NominalElement>& nominal, double samplesPerMs);

// How long a mark's rising (or falling) edge takes from 10 % to 90 % of its amplitude, in ms,
// on the envelope taken as the largest sample within half a period either side. A switched,
// unshaped tone shows a quarter period at most.
double edgeMs(const WavAudio& audio, const Mark& mark, bool rising);

// Output: a section heading and aligned figure lines.
void printSection(const std::string& title);
void printFigure(const std::string& what, const std::string& value, const std::string& note = {});
void printNote(const std::string& text);
std::string fixed(double value, int decimals);

// The benchmarks, one function each.
void benchKeying(const BenchOptions& options);
void benchPacing(const BenchOptions& options);
void benchDecoder(const BenchOptions& options);
void benchProgram(const BenchOptions& options);
void benchBesideCwcp(const BenchOptions& options);
void benchGenerator(const BenchOptions& options);
void benchTextFiles(const BenchOptions& options);
void benchFist(const BenchOptions& options);
void benchProgress(const BenchOptions& options);
void benchSideTone(const BenchOptions& options);
void benchBand(const BenchOptions& options);
void benchWeakCharacters(const BenchOptions& options);
void benchPaddles(const BenchOptions& options);
void benchFistReport(const BenchOptions& options);
