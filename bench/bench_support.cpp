/*
 * Runs the program code on a virtual clock and, once toSink is set, repeats its tones, delays and
 * band changes on the sound sink, so that one run gives both test state and a recording. A caller
 * resets the program, opens the sink, keys, and then closes the sink. The marks found in the
 * recording are compared with a timing computed here from the settings alone. The clock functions
 * serve the pacing and CPU figures, and the print functions lay out the results in columns.
 */
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "bench.h"

#include "base/exercise_settings.h"
#include "base/program_state.h"
#include "base/settings.h"
#include "morse/morse_table.h"
#include "platform/files.h"
#include "platform/nearest.h"
#include "platform/random.h"
#include "platform/text_console.h"
#include "support/fresh_program.h"

#if ZAM_BENCH_REAL_SINK
#include "platform/real/sound/audio_output.h"
#endif

namespace {

// Widens the seconds to 64 bits before multiplying, so 2 s and 5 ns give 2'000'000'005 without
// overflow.
std::int64_t clockNs(clockid_t id) {
    timespec t;
    clock_gettime(id, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Set by openSink and cleared by closeSink, which makes closing twice, or without opening, do
// nothing.
bool sinkOpen = false;

}  // namespace

// Its values can serve directly as absolute deadlines for clock_nanosleep below, which sleeps on
// the same clock.
std::int64_t monotonicNs() {
    return clockNs(CLOCK_MONOTONIC);
}

// Counts the CPU time of all threads of the process, so a difference between two readings includes
// work done for the sink on other threads and can exceed the wall time.
std::int64_t processCpuNs() {
    return clockNs(CLOCK_PROCESS_CPUTIME_ID);
}

void BenchMachine::setTone(int hz) {
    TestMachine::setTone(hz);
#if ZAM_BENCH_REAL_SINK
    if (toSink) audioSetTone(hz);
#endif
}

void BenchMachine::setSideTone(int hz) {
    TestMachine::setTone(hz);
#if ZAM_BENCH_REAL_SINK
    if (toSink) audioSetSideTone(hz);
#endif
}

void BenchMachine::delay(int ms) {
    TestMachine::delay(ms);
#if ZAM_BENCH_REAL_SINK
    if (toSink) audioDelay(ms);
#endif
}

// The virtual clock advances by what delayCarry_ makes of the fractional length, while the sink
// gets the exact value, so the recording keeps the fraction.
void BenchMachine::delayExact(double ms) {
    TestMachine::delay(delayCarry_.take(ms));
#if ZAM_BENCH_REAL_SINK
    if (toSink) audioDelayExact(ms);
#endif
}

void BenchMachine::startBand(const BandConditions& band) {
    TestMachine::startBand(band);
#if ZAM_BENCH_REAL_SINK
    if (toSink) audioStartBand(band);
#endif
}

void BenchMachine::stopBand() {
    TestMachine::stopBand();
#if ZAM_BENCH_REAL_SINK
    if (toSink) audioStopBand();
#endif
}

MouseState BenchMachine::mouseState() {
    MouseState state = TestMachine::mouseState();
    const std::int64_t now = monotonicNs();
    // Zero means no poll yet: the first poll only sets the reference, otherwise the time since the
    // clock's origin would count as a gap.
    if (lastPollNs != 0) {
        largestPollGapNs = std::max(largestPollGapNs, now - lastPollNs);
        if (now - lastPollNs > 2'000'000) ++longPollGaps;
    }
    lastPollNs = now;
    ++polls;
    // Only the buttons are replaced; the rest of the state stays the test machine's. They are
    // asked for the same moment that the gap was measured at.
    if (wallButtons) state.buttons = wallButtons(now);
    return state;
}

void BenchMachine::waitForInput(int ms) {
    if (!toSink) {
        TestMachine::waitForInput(ms);
        return;
    }
    // Buttons that cannot say when they change are looked at every millisecond.
    if (wallButtons && !nextButtonChange) ms = std::min(ms, 1);
    // The wait ends at the earlier of the timeout and the next button change: with ms = 20 and a
    // change 5 ms after start, it sleeps 5 ms.
    const std::int64_t start = monotonicNs();
    std::int64_t until = start + std::int64_t{ms} * 1'000'000;
    if (nextButtonChange) {
        const std::int64_t change = nextButtonChange(start);
        if (change >= 0) until = std::min(until, change);
    }
    const timespec t{static_cast<time_t>(until / 1'000'000'000),
                     static_cast<long>(until % 1'000'000'000)};
    // The deadline is absolute, so a sleep interrupted by a signal resumes without getting longer.
    // A zero wait or a change already due skips the sleep.
    while (until > start && clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) != 0) {
    }
    // The virtual clock is put back on the wall clock: the delays right after a wait do not
    // block until the sink's lead is queued again, so they run it ahead of the wall.
    if (wallOriginNs_ == 0) {
        // Both origins belong to the moment before the first sleep, as sleeping does not move the
        // virtual clock. Later waits measure from this one pair, so rounding to whole milliseconds
        // does not add up.
        wallOriginNs_ = start;
        virtualOriginMs_ = nowMs();
    }
    // With a virtual origin of 50 and 30.7 ms of wall time since, the target is 80. A virtual
    // clock at 74 is moved by 6; one already at 90 gets 0, as it must not run backwards.
    const std::int64_t wallMs = virtualOriginMs_ + (monotonicNs() - wallOriginNs_) / 1'000'000;
    TestMachine::waitForInput(static_cast<int>(std::max<std::int64_t>(0, wallMs - nowMs())));
#if ZAM_BENCH_REAL_SINK
    audioFollowClock();
#endif
}

// Strictly after t: for periods [10, 20) and [30, 40), t = 10 gives 20, t = 20 gives 30 and t = 40
// gives -1. The first match is the earliest only because the periods are in order.
std::int64_t nextEdgeAfter(const std::vector<std::pair<std::int64_t, std::int64_t>>& periods,
                           std::int64_t t) {
    for (const auto& [down, up] : periods) {
        if (down > t) return down;
        if (up > t) return up;
    }
    return -1;
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one;
    in >> one;
    return one;
}

SleepLoopGaps bareSleepLoop(std::int64_t lengthMs) {
    SleepLoopGaps g;
    const std::int64_t start = monotonicNs();
    std::int64_t last = start;
    for (std::int64_t i = 1; i <= lengthMs; ++i) {
        // Deadlines count from the start, not from the last wake-up, so a late wake-up does not
        // shift the ones after it.
        const std::int64_t deadline = start + i * 1'000'000;
        const timespec t{static_cast<time_t>(deadline / 1'000'000'000),
                         static_cast<long>(deadline % 1'000'000'000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) != 0) {
        }
        const std::int64_t now = monotonicNs();
        g.largestNs = std::max(g.largestNs, now - last);
        if (now - last > 2'000'000) ++g.above2ms;
        last = now;
    }
    return g;
}

void resetProgram(BenchMachine& m) {
    startFreshProgram(m);
}

void resetKeyerProgram(BenchMachine& m) {
    resetProgram(m);
    // These follow resetProgram because it puts the start values back and would undo them.
    settings.keyerPort = 1;  // a COM port that the test machine's bus does not answer
    settings.keyerQsoMode = false;
    settings.keyerAutoSpeed = false;
    settings.keyerDoubleScreen = false;
    exerciseSettings.fistReport = 0;  // the run ends at its key, with no report waiting for one
}

bool openSink(const std::string& setting) {
#if ZAM_BENCH_REAL_SINK
    openAudio(setting);
    sinkOpen = true;
    return true;
#else
    (void)setting;
    return false;
#endif
}

void closeSink() {
#if ZAM_BENCH_REAL_SINK
    if (sinkOpen) closeAudio();
#endif
    sinkOpen = false;
}

std::string sinkName() {
#if ZAM_BENCH_REAL_SINK
    switch (audioSinkKind()) {
        case SinkKind::device:
            return "device";
        case SinkKind::wavPaced:
            return "wav";
        case SinkKind::wavFast:
            return "wav-fast";
        case SinkKind::none:
            return "none";
    }
#endif
    return "not built";
}

QuietStderr::QuietStderr() {
    std::fflush(stderr);
    saved = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDERR_FILENO);
        close(null);
    }
}

QuietStderr::~QuietStderr() {
    if (saved < 0) return;
    // Text still buffered must go out before the descriptor is restored, or it would appear on the
    // real stderr.
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
}

// The text sender's rules, written out once more from the timing they promise: every element
// is followed by one unit, every keyed character by letterSpace - 1 more, the first space of
// a run by 2 * (letterSpace - 1), further spaces by nothing.
std::vector<NominalElement> nominalKeying(const std::string& line) {
    // From the speed itself, not from the program's own unit.
    const double unit = double(settings.timingFactor) / settings.speedCpm;
    const double dotMs = unit / 100.0 * settings.dotWeight;
    const double dashMs = (3.0 * unit) / 100.0 * settings.dashWeight;
    // One unit already follows each element, so these are only the additions. With letterSpace 3
    // they are 2 and 4 units: 1 + 2 = 3 between letters, 1 + 2 + 4 = 7 between words.
    const double letterRest = (settings.letterSpace - 1) * unit;
    const double wordRest = 2 * (settings.letterSpace - 1) * unit;
    std::vector<NominalElement> elements;
    bool lastWasSpace = false;
    for (char raw : line) {
        int c = static_cast<unsigned char>(raw);
        if (c < 30 || c > 154) c = ' ';
        if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
        if (!hasMorseCode(static_cast<unsigned char>(c))) c = ' ';
        if (c == ' ') {
            // Spaces before the first tone add nothing, as there is no element whose gap could
            // grow.
            if (!lastWasSpace && !elements.empty()) elements.back().gapMs += wordRest;
            lastWasSpace = true;
            continue;
        }
        lastWasSpace = false;
        for (char e : lookupCode(static_cast<unsigned char>(c)))
            elements.push_back({e == '-' ? dashMs : dotMs, unit});
        if (!elements.empty()) elements.back().gapMs += letterRest;
    }
    return elements;
}

KeyingAccuracy compareKeying(const std::vector<Mark>& marks,
                             const std::vector<NominalElement>& nominal, double samplesPerMs) {
    KeyingAccuracy a;
    a.marks = marks.size();
    a.nominalTones = nominal.size();
    a.matched = !marks.empty() && marks.size() == nominal.size();
    // Without a one-to-one pairing the errors stay 0, so a caller must look at matched before
    // reading them.
    if (!a.matched) return a;
    double nominalTotal = 0;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        a.worstTone =
            std::max(a.worstTone, std::abs(marks[i].length() - nominal[i].toneMs * samplesPerMs));
        nominalTotal += nominal[i].toneMs * samplesPerMs;
        if (i + 1 < marks.size()) {
            const double gap = marks[i + 1].start - marks[i].end;
            a.worstGap = std::max(a.worstGap, std::abs(gap - nominal[i].gapMs * samplesPerMs));
            nominalTotal += nominal[i].gapMs * samplesPerMs;
        }
        a.frequencyHz += marks[i].frequencyHz / double(marks.size());
    }
    // Signed, and it shows drift that the worst values hide: ten tones each half a sample too
    // long, with exact gaps, give worstTone 0.5 but totalError 5. The gap after the last tone is
    // left out on both sides.
    a.totalError = (marks.back().end - marks.front().start) - nominalTotal;
    return a;
}

double edgeMs(const WavAudio& audio, const Mark& mark, bool rising) {
    const long n = static_cast<long>(audio.samples.size());
    // Half a period in samples, 30 for 800 Hz at 48000 Hz. The floor of 100 Hz also keeps a mark
    // with frequency 0 from dividing by zero.
    const long half =
        std::max(1L, std::lround(audio.sampleRate / std::max(mark.frequencyHz, 100.0) / 2));
    auto envelope = [&](long i) {
        int peak = 0;
        for (long j = std::max(0L, i - half); j <= std::min(n - 1, i + half); ++j)
            peak = std::max(peak, std::abs(int(audio.samples[static_cast<std::size_t>(j)])));
        return peak;
    };
    const long middle = std::lround((mark.start + mark.end) / 2);
    const double full = envelope(middle);
    const long span = audio.sampleRate / 100;  // 10 ms either side of the half-amplitude point
    const long at = std::lround(rising ? mark.start : mark.end);
    long low = -1, high = -1;
    for (long i = std::max(0L, at - span); i < std::min(n, at + span); ++i) {
        const int e = envelope(i);
        // A rising edge keeps the first sample to reach each level, a falling one the last, so
        // high then comes before low and the result needs the absolute value. 240 samples apart at
        // 48000 Hz is 5 ms.
        if (rising) {
            if (low < 0 && e >= 0.1 * full) low = i;
            if (high < 0 && e >= 0.9 * full) high = i;
        } else {
            if (e >= 0.9 * full) high = i;
            if (e >= 0.1 * full) low = i;
        }
    }
    if (low < 0 || high < 0) return -1;
    return std::abs(double(high - low)) * 1000.0 / audio.sampleRate;
}

void printSection(const std::string& title) {
    std::printf("\n== %s\n", title.c_str());
}

// Flushed at each line so that figures show while a long run goes on. Text wider than its column
// pushes the rest right and is not cut.
void printFigure(const std::string& what, const std::string& value, const std::string& note) {
    std::printf("  %-46s %-22s %s\n", what.c_str(), value.c_str(), note.c_str());
    std::fflush(stdout);
}

void printNote(const std::string& text) {
    std::printf("  (%s)\n", text.c_str());
    std::fflush(stdout);
}

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}
