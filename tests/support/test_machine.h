// The test machine: a virtual clock (a delay advances it at once), scripted keys and mouse
// events that become available at given times, the recorded tone timeline, a scripted
// printer and port bus. A script that runs out while the program waits for input fails the
// run instead of hanging; leaving the program ends the run with its exit code.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"
#include "platform/models/console_model.h"
#include "platform/printer.h"
#include "platform/sound.h"
#include "support/virtual_clock.h"

struct ToneEvent {
    std::int64_t timeMs;
    int hz;  // 0 = off
    bool operator==(const ToneEvent&) const = default;
};

// Band conditions as the program started them, or their end (started false).
struct BandEvent {
    std::int64_t timeMs;
    bool started;
    BandConditions band;
};

struct ToneSegment {
    std::int64_t startMs;
    std::int64_t lengthMs;
    int hz;
};

// Thrown when the program waits for input that the script no longer holds.
struct ScriptExhausted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Thrown by exitProgram(); carries the exit code.
struct ProgramExited {
    int code;
};

class TestMachine : public Machine {
  public:
    TestMachine();

    // --- scripting -------------------------------------------------------------------
    // Keys become available at the given time (default: at once, after earlier keys).
    void typeKeys(std::string_view cp437, std::int64_t atMs = -1);
    void typeText(std::string_view utf8, std::int64_t atMs = -1);  // UTF-8 text as CP437 keys
    void pressExtended(int scanCode, std::int64_t atMs = -1);      // 0 then the scan code
    void pressKey(int code, std::int64_t atMs = -1);
    // Mouse: buttons held (mouse*Button bits) from a time on, the pointer on a screen cell.
    void mouseAt(std::int64_t atMs, int buttons, int column, int row);
    void clickAt(std::int64_t atMs, int column, int row);  // left press and release 50 ms later
    // Left press and release in one report, as a terminal sends a quick click: the button
    // reads down at the next state query, unless the clicks are cleared before it.
    void quickClickAt(std::int64_t atMs, int column, int row);

    // --- observation -----------------------------------------------------------------
    std::int64_t nowMs() const { return clock_.nowMs; }
    const std::vector<ToneEvent>& tones() const { return tones_; }
    // The timeline up to now as segments of one state each (the last ends now).
    std::vector<ToneSegment> toneSegments() const;
    void clearTones() {
        tones_.clear();
        sideTones_.clear();
    }
    // The tone changes made as the hand key's side tone (they are in tones() too).
    const std::vector<ToneEvent>& sideTones() const { return sideTones_; }
    int currentTone() const { return tone_; }
    std::vector<BandEvent> bandEvents;
    bool keysPending() const { return !keys_.empty(); }

    // --- set-up ------------------------------------------------------------------------
    void setTimeOfDay(int hours, int minutes, int seconds, int hundredths = 0);
    // The date that localTime() gives with the virtual time of day (the zone is UTC).
    CalendarTime date{2026, 1, 5};
    // Virtual milliseconds that pass per millisecond of delay (1.0 = exact).
    double delayRate = 1.0;
    // Virtual milliseconds that pass at every time-of-day query: a busy machine, on which the
    // work between two clock readings takes time.
    int timeOfDayQueryMs = 0;
    int printerStatusByte = printerReadyStatus;
    std::function<void()> onPrinterQuery;  // run as the printer is asked, before it answers
    std::uint64_t presentedChanges = 0;    // see present()
    std::vector<std::vector<std::string>> printJobs;
    bool printSucceeds = true;
    bool realTime = true;  // what timelineInRealTime() answers
    // Port bus: reads are answered by portReader (default 0xFF, "no device"); writes recorded.
    std::function<std::uint8_t(std::uint16_t)> portReader;
    std::function<void(std::uint16_t, std::uint8_t)> portWriter;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> portWrites;
    std::map<int, InterruptHandler> vectors;
    bool interruptsEnabled = true;
    // A resident driver's code bytes (default: none, all 0) and the software interrupts called.
    std::function<std::uint8_t(int vector, int offset)> handlerCodeReader;
    std::vector<std::pair<int, CpuRegisters>> softwareInterrupts;
    // What keyPortProblem answers, by keyerPort value (default: nothing wrong).
    std::map<int, std::string> keyPortProblems;
    // Extra action run whenever the clock advances (the keyer's scripted key line).
    std::function<void(std::int64_t)> onTimeAdvanced;
    // A machine whose serial modem lines end waitForInput() (unproven or proven): when the
    // scripted line next changes after a time (-1: never).
    KeyLineWake keyLineWakes = KeyLineWake::none;
    std::function<std::int64_t(std::int64_t)> nextKeyLineChange;
    // The waits the program made: how long each was allowed to last.
    std::vector<int> inputWaits;
    // Virtual time past which the run counts as hung (ScriptExhausted); -1 = no limit. For
    // loops that sample on their own pace and end only on a key.
    std::int64_t timeLimitMs = -1;

    // --- Machine -----------------------------------------------------------------------
    // Keeps the change count of the screen it shows, so a test can tell whether what the
    // program wrote had reached the screen at a given moment.
    void present(const ConsoleModel& screen) override { presentedChanges = screen.changes; }
    bool keyAvailable() override;
    int readKey() override;
    // Virtual time runs on to the next scripted key or mouse event, or by ms, whichever is
    // first; at once when a key is waiting. The scripted key line (onTimeAdvanced) cannot end
    // it unless keyLineWakes says so, and then only by nextKeyLineChange.
    void waitForInput(int ms) override;
    KeyLineWake keyLineWake() override { return keyLineWakes; }
    void setTone(int hz) override;
    void setSideTone(int hz) override;
    void delay(int ms) override;
    void startBand(const BandConditions& band) override;
    void stopBand() override;
    TimeOfDay timeOfDay() override;
    std::int64_t monotonicUs() override { return clock_.nowMs * 1000; }
    // A scripted key comes in at its time, even while the program is busy keying.
    std::int64_t keyArrivalUs() override {
        return keys_.empty() || keys_.front().timeMs > clock_.nowMs ? monotonicUs()
                                                                    : keys_.front().timeMs * 1000;
    }
    CalendarTime localTime() override;
    bool timelineInRealTime() override { return realTime; }
    int mousePressCount() override;
    MouseState mouseState() override;
    void setMousePointerVisible(bool visible) override { pointerVisible = visible; }
    int printerStatus() override {
        if (onPrinterQuery) onPrinterQuery();
        return printerStatusByte;
    }
    bool printLines(const std::vector<std::string>& lines) override;
    std::uint8_t portIn(std::uint16_t port) override;
    void portOut(std::uint16_t port, std::uint8_t value) override;
    InterruptHandler interruptVector(int number) override;
    void setInterruptVector(int number, InterruptHandler handler) override;
    void setInterruptsEnabled(bool enabled) override { interruptsEnabled = enabled; }
    std::uint8_t readHandlerCodeByte(int vector, int offset) override {
        return handlerCodeReader ? handlerCodeReader(vector, offset) : 0;
    }
    void softwareInterrupt(int number, CpuRegisters& registers) override {
        softwareInterrupts.emplace_back(number, registers);
    }
    std::string keyPortProblem(int keyerPort) override {
        const auto it = keyPortProblems.find(keyerPort);
        return it == keyPortProblems.end() ? std::string{} : it->second;
    }
    [[noreturn]] void exitProgram(int code) override;

    bool pointerVisible = false;

  private:
    struct ScriptedKey {
        std::int64_t timeMs;
        int code;
    };
    struct ScriptedMouse {
        std::int64_t timeMs;
        int buttons;
        int x, y;
        bool quickClick = false;
    };

    void advanceTo(std::int64_t ms);
    void scriptMouse(const ScriptedMouse& event);
    void applyMouseEvents();
    std::int64_t nextEventTime() const;  // -1 when the script holds nothing more
    std::int64_t keyTime(std::int64_t atMs) const;
    void idlePoll();

    VirtualClock clock_;
    int tone_ = 0;
    std::vector<ToneEvent> tones_;
    std::vector<ToneEvent> sideTones_;
    std::deque<ScriptedKey> keys_;
    std::deque<ScriptedMouse> mouse_;
    MouseState mouseNow_;
    int pressCount_ = 0;
    bool quickClickUnseen_ = false;
    int idlePolls_ = 0;
    int pollsInRow_ = 0;
};
