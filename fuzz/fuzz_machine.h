// A machine for the fuzz targets: a virtual clock, a short key script, every device absent.
// When the script runs out while the program waits for a key, or the program ends, the run
// under test stops with FuzzStop; a run that keeps the clock going for hours stops too, so
// nothing the fuzzer feeds can make a target wait forever.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "platform/machine.h"
#include "platform/printer.h"
#include "support/virtual_clock.h"

struct FuzzStop {};

class FuzzMachine : public Machine {
  public:
    // Puts the program back to its start values with this machine installed; the script
    // holds the keys the run may read (the disk-error report waits for one).
    void reset(std::string_view keys = "    ");

    // The time of day starts at 10:00 unless a target sets the clock's start of day.
    VirtualClock clock;
    // The script's keys become available from this time on (the decoder runs until a key).
    std::int64_t keysFromMs = 0;
    // A run still going at this time, or after this many machine calls, is taken as endless
    // and stopped.
    std::int64_t stopAtMs = 0;
    std::int64_t callBudget = 0;
    // The key line as the printer port and the modem status register report it (down = true).
    std::function<bool(std::int64_t)> keyDownAt;

    void present(const ConsoleModel&) override {}
    bool keyAvailable() override;
    int readKey() override;
    void setTone(int) override {}
    void delay(int ms) override;
    void waitForInput(int ms) override { delay(ms); }
    TimeOfDay timeOfDay() override;
    std::int64_t monotonicUs() override { return clock.nowMs * 1000; }
    int mousePressCount() override { return 0; }
    MouseState mouseState() override { return {}; }
    void setMousePointerVisible(bool) override {}
    int printerStatus() override { return printerMissingStatus; }
    bool printLines(const std::vector<std::string>&) override { return false; }
    std::uint8_t portIn(std::uint16_t port) override;
    void portOut(std::uint16_t, std::uint8_t) override {}
    InterruptHandler interruptVector(int) override { return nullptr; }
    void setInterruptVector(int, InterruptHandler) override {}
    [[noreturn]] void exitProgram(int) override { throw FuzzStop{}; }

  private:
    void advance(std::int64_t ms);
    std::deque<int> keys_;
    std::int64_t calls_ = 0;
};

FuzzMachine& fuzzMachine();

// A private temporary directory is the current one while this lives (the fuzzer's own paths,
// given relative to where it started, stay valid between inputs).
struct InTemporaryDirectory {
    InTemporaryDirectory();
    ~InTemporaryDirectory();
    InTemporaryDirectory(const InTemporaryDirectory&) = delete;
    InTemporaryDirectory& operator=(const InTemporaryDirectory&) = delete;
    int startDirectory;
};
// Writes the bytes to a file of the current directory, replacing it.
void writeBytes(const std::string& name, const std::uint8_t* data, std::size_t size);
// The program's own abort for a broken invariant, so the fuzzer records the input.
[[noreturn]] void invariantBroken(const char* what);
#define FUZZ_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : invariantBroken(#condition " at " __FILE__))
