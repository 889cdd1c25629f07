// The seam between the program and the machine it runs on.
//
// The program never calls this interface directly: it uses the free functions of the other
// platform headers (console, keyboard, sound, clock, mouse, printer, ports), which forward
// here. Two machines fill it in: the real one (platform/real/) and the test machine
// (tests/support/). This is the only class hierarchy of the project.
//
// Files are not part of it: the file layer (files.h, line_file.h) goes to POSIX directly on
// every machine, and the tests give each case a scratch folder of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ConsoleModel;
struct BandConditions;

struct TimeOfDay {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int hundredths = 0;
    int millisecond = 0;  // within the hundredth, 0..9: the hand key's edges are timed by it
};

// The local calendar date and time, with the time zone's offset from UTC.
struct CalendarTime {
    int year = 2000, month = 1, day = 1;
    int hours = 0, minutes = 0, seconds = 0;
    int utcOffsetMinutes = 0;
};

// Mouse button bits as the PC mouse driver reports them.
constexpr int mouseLeftButton = 1;
constexpr int mouseRightButton = 2;
constexpr int mouseMiddleButton = 4;

// The PC mouse driver's text-mode positions: column c reports mouseUnitsPerCell * (c - 1).
constexpr int mouseUnitsPerCell = 8;

struct MouseState {
    int buttons = 0;  // mouse*Button bits
    int x = 0;        // in mouseUnitsPerCell units
    int y = 0;
};

// An interrupt handler as the serial driver installs it.
using InterruptHandler = void (*)();

// Registers of a software-interrupt call (the resident serial driver's interface).
struct CpuRegisters {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

// Fractional delays on a timeline of whole milliseconds: each takes the whole milliseconds
// that bring the sum so far to its nearest, so the timeline never drifts from the sum.
struct MillisecondCarry {
    double carry = 0;  // asked minus taken, within half a millisecond
    int take(double ms);
};

// How a change of a held serial port's modem lines ends the key's idle wait: not at all (a key
// on the port must be sampled); perhaps (the line's driver accepted the wait but has not yet
// reported a change the program saw: the wait goes in short steps, so a driver that misses
// changes is found out); surely.
enum class KeyLineWake { none, unproven, proven };

class Machine {
  public:
    virtual ~Machine() = default;

    // Screen: show the console grid. Called whenever the program is about to block.
    virtual void present(const ConsoleModel& screen) = 0;

    // Keyboard: one byte at a time; an extended key is 0 followed by its PC scan code.
    virtual bool keyAvailable() = 0;
    virtual int readKey() = 0;  // blocks until a key arrives
    // When the key that readKey() returns next came in, on the monotonicUs() clock; now when
    // none is waiting.
    virtual std::int64_t keyArrivalUs() { return monotonicUs(); }
    // The hand key's idle wait: blocks until terminal input comes (a key, a mouse report), the
    // modem lines of a held serial port change (where keyLineWake() says so), or ms pass; at
    // once when a key is waiting. The sound's timeline follows the clock meanwhile, as over a
    // delay of the time waited.
    virtual void waitForInput(int ms) = 0;
    // Whether a change of a held serial port's modem lines ends waitForInput().
    virtual KeyLineWake keyLineWake() { return KeyLineWake::none; }
    virtual void disableCtrlBreak() {}

    // Tone and time. setTone(0) switches the tone off. delay() blocks for ms of the
    // machine's timeline (the sound sink paces it).
    virtual void setTone(int hz) = 0;
    // The hand key's tone, which should follow the key as closely as the sound path allows;
    // a machine without a faster path sets it as any other tone.
    virtual void setSideTone(int hz) { setTone(hz); }
    virtual void delay(int ms) = 0;
    // A delay of a fraction of a millisecond too, carried over so that a run of them never
    // drifts from their sum: a machine with whole milliseconds rounds what was asked so far.
    virtual void delayExact(double ms) { delay(delayCarry_.take(ms)); }
    // Band conditions mixed into the sound from now on, and their end; a machine without
    // sound of its own has nothing to mix.
    virtual void startBand(const BandConditions& /*band*/) {}
    virtual void stopBand() {}
    virtual TimeOfDay timeOfDay() = 0;
    // A clock that only goes forward, in microseconds from an arbitrary start: the paddle
    // keyer times its elements by it.
    virtual std::int64_t monotonicUs() = 0;
    // When what the machine renders next will sound, on the monotonicUs() clock: a sound path
    // that holds samples ahead of the speaker puts it that far ahead of now.
    virtual std::int64_t soundPositionUs() { return monotonicUs(); }
    // The date with the time of day, for the practice history: the system's calendar unless a
    // machine keeps a clock of its own.
    virtual CalendarTime localTime();
    // False while the timeline is rendered as fast as it can be (a WAV file made flat out): the
    // clock then measures no practice.
    virtual bool timelineInRealTime() { return true; }

    // Mouse: left-button presses since the last call, button state with position, pointer.
    virtual int mousePressCount() = 0;
    virtual MouseState mouseState() = 0;
    virtual void setMousePointerVisible(bool visible) = 0;

    // Printer: PC BIOS status byte (platform/printer.h) and one print job of CP437 lines.
    virtual int printerStatus() = 0;
    virtual bool printLines(const std::vector<std::string>& cp437Lines) = 0;

    // Port I/O and interrupts for the hand key: UART and 8259 registers, the printer-port
    // status register, interrupt vectors. interruptsEnabled(false) keeps an installed
    // handler from running until interruptsEnabled(true).
    virtual std::uint8_t portIn(std::uint16_t port) = 0;
    virtual void portOut(std::uint16_t port, std::uint8_t value) = 0;
    virtual InterruptHandler interruptVector(int number) = 0;
    virtual void setInterruptVector(int number, InterruptHandler handler) = 0;
    virtual void setInterruptsEnabled(bool /*enabled*/) {}
    // A resident driver's code bytes and its call; neither machine has such a driver.
    virtual std::uint8_t readHandlerCodeByte(int /*vector*/, int /*offset*/) { return 0; }
    virtual void softwareInterrupt(int /*number*/, CpuRegisters& /*registers*/) {}
    // Why a hand-key port (keyerPort's value) has no device; empty when it works.
    virtual std::string keyPortProblem(int /*keyerPort*/) { return {}; }

    // Ends the program. Does not return.
    [[noreturn]] virtual void exitProgram(int code) = 0;

  protected:
    MillisecondCarry delayCarry_;
};

// The machine the program runs on; set once by main() or by a test.
Machine& machine();
void setMachine(Machine* m);
