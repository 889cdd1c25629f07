// A private sound server for tests and benchmarks, run as a desktop runs one: PipeWire (with
// WirePlumber on a D-Bus of its own, and its PulseAudio protocol) or PulseAudio, each with a
// null sink and its own runtime directory. While it lives the environment points the sound
// libraries at it. Its sink's monitor is recorded, every piece stamped with the monotonic time
// it arrived: on PipeWire by its own capture stream in the graph's cycle, on PulseAudio by
// parec in 1 ms fragments. On PipeWire each sample also has its time on the sink's own clock,
// where the sink took it. All it starts is ended by process group.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/processes.h"

enum class SoundServerKind { pipeWire, pulseAudio };
std::string soundServerName(SoundServerKind kind);

struct ServerRecording {
    std::mutex lock;  // the reader appends while the program plays
    std::vector<std::int16_t> samples;
    std::vector<std::pair<std::size_t, std::int64_t>> arrivals;  // samples so far, monotonic ns
    // PipeWire's: each piece's first sample and when the sink took it, on the sink's clock.
    std::vector<std::pair<std::size_t, std::int64_t>> sinkTimes;
    std::int64_t arrivalOf(std::size_t sample) const;  // -1 when it has not arrived
    // On the sink's clock, the samples of a piece 1/48000 s apart; -1 when the clock is unknown.
    std::int64_t atSinkOf(std::size_t sample) const;
};

class MonitorCapture;

class PrivateSoundServer {
  public:
    static constexpr const char* sinkName = "zam_bench_null";
    explicit PrivateSoundServer(SoundServerKind kind);
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;
    ~PrivateSoundServer();
    // Starts the server in `dir` (its HOME) and the recorder; false says why in why().
    bool start(const std::string& dir);
    const std::string& why() const { return why_; }
    ServerRecording& recording() { return recording_; }
    // PipeWire's graph runs at this many frames a cycle, whatever its streams ask for.
    bool forceQuantum(int frames);
    // A loud sample played through a stream of the server's own: how far the recording puts it
    // on the sink's clock from the time of the cycle that played it, in ms (0: exact); empty
    // when it was not found (PipeWire only).
    std::optional<double> sinkClockErrorMs();
    // The server stops (as a hung one does) or goes on.
    void setServerStopped(bool stopped);
    // PulseAudio ends and a new one takes its place; the recorder is not started again.
    bool restartServer(const std::string& dir);
    // The server's threads: how many run real-time, of how many.
    std::pair<int, int> realTimeThreads() const;
    // Every thread of the server real-time, at the priority PulseAudio gives its sink thread;
    // false when the system does not allow it.
    bool raiseToRealTime() const;

  private:
    bool fail(const std::string& reason);
    bool spawnServer(const std::string& dir, const std::string& log);
    bool waitUntilSettled();
    bool spawnAndAwaitServer(const std::string& dir);
    std::string serverLog(const std::string& dir) const;
    template <typename F>
    void forEachThread(F f) const;
    void setEnvironment(const std::string& name, const std::string& value);

    SoundServerKind kind_;
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnvironment_;
    ChildProcess server_;
    ChildProcess sessionManager_;              // PipeWire's, which links the streams to the sink
    ChildProcess recorder_;                    // parec, on PulseAudio
    std::unique_ptr<MonitorCapture> capture_;  // on PipeWire
    std::string why_;
    std::string socket_;      // the server's PulseAudio socket
    std::string ownRuntime_;  // a short runtime folder of its own, removed at the end
    ServerRecording recording_;
    std::thread reader_;
};
