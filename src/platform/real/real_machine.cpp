#include "platform/real/real_machine.h"

#include <time.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/log.h"
#include "platform/models/pc_serial_registers.h"
#include "platform/ports.h"
#include "platform/real/ports/parallel_port.h"
#include "platform/real/ports/tty_bus.h"
#include "platform/real/printer/cups_printer.h"
#include "platform/real/process/exit_guard.h"
#include "platform/real/process/log_file.h"
#include "platform/real/process/monotonic_clock.h"
#include "platform/real/sound/audio_output.h"
#include "platform/real/terminal/terminal.h"
#include "platform/real/terminal/terminal_type.h"

namespace {

// Key queries in a row without a delay, a tone change or a key read: the program idles, and
// each further key query blocks until terminal input arrives (a signal or a resize ends the
// wait too), so a polling menu costs no CPU. Mouse queries never wait: the program asks them
// between the steps of its work (a click stops the group generator after any character).
constexpr int queriesBeforeIdle = 8;
constexpr std::int64_t nsPerUs = 1000;
constexpr int idleWaitMs = 1000;
constexpr int keyWaitSliceMs = 1000;
constexpr std::int64_t inputLookNs = 500'000;  // at most one look at the terminal in this time

bool isPrinterPortRegister(std::uint16_t port) {
    for (std::uint16_t base : {lpt1Base, lpt2Base})
        if (port >= base && port < base + lptRegisterCount) return true;
    return false;
}

class RealMachine final : public Machine {
  public:
    explicit RealMachine(const InstallationSettings& s) : printer_(s.printer) {}

    void present(const ConsoleModel& screen) override {
        lastScreen_ = &screen;
        honourExitSignals();
        presentScreen(screen);
    }

    bool keyAvailable() override {
        takeInput(true);
        if (!terminalKeyWaiting()) return false;
        queriesInRow_ = 0;
        return true;
    }

    int readKey() override {
        queriesInRow_ = 0;
        while (!terminalKeyWaiting()) {
            honourExitSignals();
            audioIdle();
            readTerminalInput(keyWaitSliceMs);
            if (lastScreen_ != nullptr) presentScreen(*lastScreen_);  // after a resize
        }
        return takeTerminalKey();
    }

    // The terminal's input or a change of a serial key's lines ends the wait; the paced sinks
    // then record the silence of the time waited.
    void waitForInput(int ms) override {
        honourExitSignals();
        queriesInRow_ = 0;
        if (!terminalKeyWaiting()) readTerminalInput(ms, ttyBusKeyLineWakeFd());
        ttyBusTakeKeyLineWake();
        lastInputNs_ = monotonicClockNs();
        audioFollowClock();
    }

    KeyLineWake keyLineWake() override { return ttyBusKeyLineWake(); }

    void setTone(int hz) override {
        queriesInRow_ = 0;
        audioSetTone(hz);
    }

    void setSideTone(int hz) override {
        queriesInRow_ = 0;
        audioSetSideTone(hz);
    }

    void startBand(const BandConditions& band) override { audioStartBand(band); }
    void stopBand() override { audioStopBand(); }

    void delay(int ms) override {
        honourExitSignals();
        queriesInRow_ = 0;
        audioDelay(ms);
    }

    void delayExact(double ms) override {
        honourExitSignals();
        queriesInRow_ = 0;
        audioDelayExact(ms);
    }

    TimeOfDay timeOfDay() override {
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        tm local{};
        localtime_r(&now.tv_sec, &local);
        return {local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(now.tv_nsec / 10'000'000),
                static_cast<int>(now.tv_nsec / 1'000'000 % 10)};
    }

    bool timelineInRealTime() override { return audioSinkKind() != SinkKind::wavFast; }

    std::int64_t monotonicUs() override { return monotonicClockNs() / nsPerUs; }
    std::int64_t keyArrivalUs() override { return terminalKeyArrivalNs() / nsPerUs; }
    std::int64_t soundPositionUs() override { return audioPositionNs() / nsPerUs; }

    int mousePressCount() override {
        takeInput(false);
        return terminalMousePresses();
    }

    MouseState mouseState() override {
        takeInput(false);
        return terminalMouseState();
    }

    // The terminal draws its own pointer.
    void setMousePointerVisible(bool) override {}

    // A termination signal cuts the print server's wait short; it is honoured at once.
    int printerStatus() override {
        const int status = cupsPrinterStatus(printer_);
        honourExitSignals();
        return status;
    }

    bool printLines(const std::vector<std::string>& cp437Lines) override {
        const bool printed = cupsPrintLines(printer_, cp437Lines);
        honourExitSignals();
        return printed;
    }

    std::uint8_t portIn(std::uint16_t port) override {
        if (const auto lpt = printerPortIndex(port)) return readPrinterPortStatus(*lpt);
        return ttyBusIn(port);
    }

    void portOut(std::uint16_t port, std::uint8_t value) override {
        if (isPrinterPortRegister(port)) return;  // the printer port is only read
        ttyBusOut(port, value);
    }

    InterruptHandler interruptVector(int number) override { return ttyBusVector(number); }
    void setInterruptVector(int number, InterruptHandler handler) override {
        ttyBusSetVector(number, handler);
    }
    void setInterruptsEnabled(bool enabled) override { ttyBusSetInterruptsEnabled(enabled); }
    std::string keyPortProblem(int keyerPort) override {
        if (keyerPort == lpt1KeyerPort || keyerPort == lpt2KeyerPort)
            return printerPortProblem(keyerPort - lpt1KeyerPort);
        return ttyBusProblem(keyerPort);
    }

    [[noreturn]] void exitProgram(int code) override {
        shutDown(true);
        std::exit(code);
    }

  private:
    // One input query: takes what the terminal sent; an idling program waits for it first.
    // A loop that asks for keys and the mouse in one step (the hand-key decoder, every
    // millisecond) looks at the terminal once a step.
    void takeInput(bool keyQuery) {
        honourExitSignals();
        const bool idling =
            keyQuery && ++queriesInRow_ > queriesBeforeIdle && !terminalKeyWaiting();
        if (idling) audioIdle();
        const std::int64_t now = monotonicClockNs();
        if (!idling && now - lastInputNs_ < inputLookNs) return;
        readTerminalInput(idling ? idleWaitMs : 0);
        lastInputNs_ = monotonicClockNs();
    }

    void honourExitSignals() {
        int sig = pendingExitSignal();
        if (sig == 0 && terminalGone()) sig = SIGHUP;
        if (sig == 0) return;
        shutDown(false);
        dieOfSignal(sig);
    }

    void shutDown(bool showLastScreen) {
        closeTerminal();
        if (showLastScreen && lastScreen_ != nullptr) printScreenRows(*lastScreen_);
        closeAudio();
        ttyBusShutdown();
        closePrinterPorts();
        restoreErrors();
        tellRecordingProblem();
    }

    // Logged when it happened; told on the normal screen too, where the user sees it.
    static void tellRecordingProblem() {
        const std::string& problem = audioRecordingProblem();
        if (!problem.empty()) logLine(problem);
    }

    std::string printer_;
    const ConsoleModel* lastScreen_ = nullptr;
    int queriesInRow_ = 0;
    std::int64_t lastInputNs_ = 0;
};

// A start that cannot go on ends before the screen is taken, with one line on standard error.
std::unique_ptr<Machine> refuseStart(const std::string& reason) {
    restoreErrors();
    logLine(reason);
    return nullptr;
}

}  // namespace

bool terminalUsable() {
    const std::optional<std::string> problem = terminalProblem();
    if (problem) logLine(*problem);
    return !problem;
}

std::unique_ptr<Machine> createRealMachine(const InstallationSettings& installation) {
    installExitGuards();
    // Said where the user sees it, before the log takes standard error.
    if (const std::string problem = audioSettingProblem(installation.audio); !problem.empty())
        logLine(problem);
    redirectErrorsToLog();
    // The sound comes first in the log. A recording that was asked for and cannot be made
    // would leave the user with nothing.
    if (const std::string problem = openAudio(installation.audio); !problem.empty())
        return refuseStart(problem);
    if (!usableAccessCode(installation.accessCode))
        logLine("the access code is empty or cannot be typed; the master view is disabled.");
    if (!openTerminal()) {
        closeAudio();
        return refuseStart("zam-morse could not start the terminal's full screen.");
    }
    ttyBusConfigure(installation.comDevices);
    configurePrinterPorts(installation.lptDevices);
    return std::make_unique<RealMachine>(installation);
}
