/*
 * Runs the program under test on a virtual clock, so hours of its time pass without waiting. Key
 * polls, delays, time-of-day reads and port reads share one step that moves the clock and throws
 * FuzzStop past a limit. A target enters the temporary directory, calls reset, and only then
 * changes limits or the key line, because reset overwrites them.
 */
#include "fuzz_machine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/models/pc_serial_registers.h"
#include "support/fresh_program.h"
#include "support/scratch_dir.h"

namespace {

// A run that keeps the virtual clock going longer than this is taken as endless.
constexpr std::int64_t longestRunMs = 6LL * 3600 * 1000;
// With 1 ms a poll, pure polling uses this up after 5000 s, about 83 minutes, well before the
// six-hour limit.
constexpr std::int64_t mostCalls = 5'000'000;
// A poll of the keyboard or a port takes this long on the virtual clock.
constexpr std::int64_t pollMs = 1;

}  // namespace

FuzzMachine& fuzzMachine() {
    static FuzzMachine machine;
    return machine;
}

void FuzzMachine::reset(std::string_view keys) {
    keys_.assign(keys.begin(), keys.end());
    clock = {};
    keysFromMs = 0;
    stopAtMs = longestRunMs;
    callBudget = mostCalls;
    calls_ = 0;
    keyDownAt = nullptr;
    startFreshProgram(*this);
}

// Calls are counted as well as time because a delay of 0 leaves the clock still, and a loop of
// those would never reach stopAtMs.
void FuzzMachine::advance(std::int64_t ms) {
    clock.nowMs += ms;
    if (clock.nowMs > stopAtMs || ++calls_ > callBudget) throw FuzzStop{};
}

bool FuzzMachine::keyAvailable() {
    advance(pollMs);
    return !keys_.empty() && clock.nowMs >= keysFromMs;
}

int FuzzMachine::readKey() {
    if (keys_.empty()) throw FuzzStop{};
    // A blocking read jumps straight to the time the keys arrive instead of polling up to it.
    if (clock.nowMs < keysFromMs) clock.nowMs = keysFromMs;
    const int key = static_cast<unsigned char>(keys_.front());
    keys_.pop_front();
    return key;
}

void FuzzMachine::delay(int ms) {
    advance(ms > 0 ? ms : 0);
}

TimeOfDay FuzzMachine::timeOfDay() {
    advance(pollMs);
    return timeOfDayAt(clock);
}

// The port number is ignored. The key is sampled after the clock moves, and an unset keyDownAt
// means key up.
std::uint8_t FuzzMachine::portIn(std::uint16_t) {
    advance(pollMs);
    const bool down = keyDownAt && keyDownAt(clock.nowMs);
    // No UART answers (0xFF); a printer-port key pulls acknowledge low.
    constexpr std::uint8_t noDevice = 0xFF;
    return down ? noDevice & ~lptStatusAck : noDevice;
}

namespace {
std::string temporaryDirectory;
void removeTemporaryDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(temporaryDirectory, ignored);
}
}  // namespace

InTemporaryDirectory::InTemporaryDirectory() : startDirectory(open(".", O_RDONLY | O_DIRECTORY)) {
    if (temporaryDirectory.empty()) {
        // Memory-backed where there is such a place: every save syncs its file.
        const bool memoryBacked = std::filesystem::is_directory("/dev/shm");
        temporaryDirectory = makeScratchDir("zam-fuzz", memoryBacked ? "/dev/shm" : "");
        if (temporaryDirectory.empty()) std::abort();
        // One directory serves the whole process; abort skips this handler and leaves it in place.
        std::atexit(removeTemporaryDirectory);
    }
    if (startDirectory < 0 || chdir(temporaryDirectory.c_str()) != 0) std::abort();
}

InTemporaryDirectory::~InTemporaryDirectory() {
    if (fchdir(startDirectory) != 0) std::abort();
    close(startDirectory);
}

void writeBytes(const std::string& name, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

// Aborts rather than throws, so a target's FuzzStop handler cannot swallow the failure.
void invariantBroken(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}
