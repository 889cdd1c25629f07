/*
 * Runs a program on virtual time. Scripted keys and mouse events wait in two queues, and the clock
 * moves through advanceTo(), which applies the mouse events now due and then calls the test's
 * observer. Waiting calls such as readKey(), waitForInput() and delay() jump the clock directly.
 * Polls that keep finding nothing count as idling and jump it to the next scripted event. Two
 * counters, idlePolls_ and pollsInRow_, tell idling from work and end a run whose script has run
 * out.
 */
#include "support/test_machine.h"

#include <algorithm>

#include "platform/models/cp437.h"

namespace {
// Consecutive polls with nothing left in the script before the run counts as hung.
constexpr int maxIdlePolls = 100000;
constexpr std::int64_t clickLengthMs = 50;
// Input queries in a row without a delay, a tone change or a key read: the program idles.
constexpr int pollsBeforeIdle = 8;
}  // namespace

TestMachine::TestMachine() {
    // portIn() calls the reader without checking it, so a test that replaces it must supply a
    // callable one.
    portReader = [](std::uint16_t) -> std::uint8_t { return 0xFF; };
}

// A negative time means now, but not before the last queued key: with the clock at 500 and that
// key at 800 the result is 800. The key queue is not sorted, so explicit times must be given in
// rising order; an earlier key would wait behind a later one.
std::int64_t TestMachine::keyTime(std::int64_t atMs) const {
    if (atMs >= 0) return atMs;
    return keys_.empty() ? clock_.nowMs : std::max(clock_.nowMs, keys_.back().timeMs);
}

void TestMachine::typeKeys(std::string_view cp437, std::int64_t atMs) {
    const std::int64_t t = keyTime(atMs);
    for (char c : cp437) keys_.push_back({t, static_cast<unsigned char>(c)});
}

void TestMachine::typeText(std::string_view utf8, std::int64_t atMs) {
    typeKeys(utf8ToCp437(utf8).value_or(std::string(utf8)), atMs);
}

void TestMachine::pressExtended(int scanCode, std::int64_t atMs) {
    const std::int64_t t = keyTime(atMs);
    keys_.push_back({t, 0});
    keys_.push_back({t, scanCode});
}

void TestMachine::pressKey(int code, std::int64_t atMs) {
    keys_.push_back({keyTime(atMs), code});
}

void TestMachine::scriptMouse(const ScriptedMouse& event) {
    mouse_.push_back(event);
    // Mouse events may be scripted in any order; the stable sort keeps those of equal time in the
    // order they were added.
    std::stable_sort(
        mouse_.begin(), mouse_.end(),
        [](const ScriptedMouse& a, const ScriptedMouse& b) { return a.timeMs < b.timeMs; });
}

void TestMachine::mouseAt(std::int64_t atMs, int buttons, int column, int row) {
    // Cells count from 1 and mouse units from 0, so column 3 becomes 2 * mouseUnitsPerCell.
    scriptMouse({atMs, buttons, mouseUnitsPerCell * (column - 1), mouseUnitsPerCell * (row - 1)});
}

void TestMachine::clickAt(std::int64_t atMs, int column, int row) {
    mouseAt(atMs, mouseLeftButton, column, row);
    mouseAt(atMs + clickLengthMs, 0, column, row);
}

void TestMachine::quickClickAt(std::int64_t atMs, int column, int row) {
    scriptMouse({atMs, 0, mouseUnitsPerCell * (column - 1), mouseUnitsPerCell * (row - 1), true});
}

// States that lasted no time are dropped and equal neighbours joined. With 600 Hz at 0, off at
// 100, 600 Hz at 100 and the clock at 250, the result is one segment of 250 ms.
std::vector<ToneSegment> TestMachine::toneSegments() const {
    std::vector<ToneSegment> segments;
    for (std::size_t i = 0; i < tones_.size(); ++i) {
        const std::int64_t end = i + 1 < tones_.size() ? tones_[i + 1].timeMs : clock_.nowMs;
        if (end == tones_[i].timeMs) continue;
        if (!segments.empty() && segments.back().hz == tones_[i].hz) {
            segments.back().lengthMs += end - tones_[i].timeMs;
        } else {
            segments.push_back({tones_[i].timeMs, end - tones_[i].timeMs, tones_[i].hz});
        }
    }
    return segments;
}

void TestMachine::setTimeOfDay(int hours, int minutes, int seconds, int hundredths) {
    ::setTimeOfDay(clock_, hours, minutes, seconds, hundredths);
}

void TestMachine::applyMouseEvents() {
    while (!mouse_.empty() && mouse_.front().timeMs <= clock_.nowMs) {
        const ScriptedMouse e = mouse_.front();
        mouse_.pop_front();
        // Only the change from up to down counts as a press; an event that repeats a held button
        // does not.
        if ((e.buttons & mouseLeftButton) && !(mouseNow_.buttons & mouseLeftButton)) ++pressCount_;
        if (e.quickClick) {
            ++pressCount_;
            quickClickUnseen_ = true;
        }
        // A quick click moves the pointer but leaves the held buttons as they were;
        // quickClickUnseen_ carries its press to mouseState().
        mouseNow_ = {e.quickClick ? mouseNow_.buttons : e.buttons, e.x, e.y};
    }
}

void TestMachine::advanceTo(std::int64_t ms) {
    if (ms <= clock_.nowMs) return;
    // The limit is tested before the clock moves, so a run that fails here keeps its last
    // permitted time.
    if (timeLimitMs >= 0 && ms > timeLimitMs) {
        throw ScriptExhausted("virtual time ran past the test's limit");
    }
    clock_.nowMs = ms;
    applyMouseEvents();
    if (onTimeAdvanced) onTimeAdvanced(clock_.nowMs);
}

std::int64_t TestMachine::nextEventTime() const {
    std::int64_t next = -1;
    if (!keys_.empty()) next = keys_.front().timeMs;
    if (!mouse_.empty() && (next < 0 || mouse_.front().timeMs < next)) next = mouse_.front().timeMs;
    return next;
}

// A poll that finds nothing lets virtual time run on to the next scripted event, as a
// waiting user's time would pass.
void TestMachine::idlePoll() {
    // The first eight polls cost no time. The count is not reset here, so from the ninth on every
    // poll moves the clock until a key, a tone change, a delay or a wait resets it.
    if (++pollsInRow_ <= pollsBeforeIdle) return;
    const std::int64_t next = nextEventTime();
    if (next < 0) {
        if (++idlePolls_ > maxIdlePolls)
            throw ScriptExhausted("the program polls for input the script no longer holds");
        // With the script empty, time still creeps on by 1 ms a poll, so a program that waits for
        // a timeout can reach it before the run is given up.
        advanceTo(clock_.nowMs + 1);
        return;
    }
    idlePolls_ = 0;
    advanceTo(std::max(next, clock_.nowMs + 1));
}

bool TestMachine::keyAvailable() {
    applyMouseEvents();
    if (!keys_.empty() && keys_.front().timeMs <= clock_.nowMs) {
        idlePolls_ = 0;
        pollsInRow_ = 0;
        return true;
    }
    idlePoll();
    return false;
}

int TestMachine::readKey() {
    if (keys_.empty())
        throw ScriptExhausted("the program waits for a key the script does not hold");
    advanceTo(keys_.front().timeMs);
    const int code = keys_.front().code;
    keys_.pop_front();
    idlePolls_ = 0;
    pollsInRow_ = 0;
    return code;
}

void TestMachine::waitForInput(int ms) {
    inputWaits.push_back(ms);
    idlePolls_ = 0;
    pollsInRow_ = 0;
    applyMouseEvents();
    if (!keys_.empty() && keys_.front().timeMs <= clock_.nowMs) return;
    std::int64_t until = clock_.nowMs + ms;
    const std::int64_t event = nextEventTime();
    // The earliest cause ends the wait: at 1000 with ms 55, a key at 1020 gives 1020, and a key
    // line change at 1010 gives 1010.
    if (event >= 0) until = std::min(until, std::max(event, clock_.nowMs));
    if (keyLineWakes != KeyLineWake::none && nextKeyLineChange) {
        const std::int64_t change = nextKeyLineChange(clock_.nowMs);
        if (change >= 0) until = std::min(until, std::max(change, clock_.nowMs));
    }
    advanceTo(until);
}

void TestMachine::setTone(int hz) {
    pollsInRow_ = 0;
    tone_ = hz;
    tones_.push_back({clock_.nowMs, hz});
}

void TestMachine::setSideTone(int hz) {
    sideTones_.push_back({clock_.nowMs, hz});
    // The qualified name bypasses virtual dispatch, so an override of setTone() in a derived class
    // does not run here.
    TestMachine::setTone(hz);
}

void TestMachine::delay(int ms) {
    idlePolls_ = 0;
    pollsInRow_ = 0;
    // Adding 0.5 rounds to the nearest millisecond: 10 ms at a rate of 1.25 is 12.5 and becomes
    // 13.
    advanceTo(clock_.nowMs + static_cast<std::int64_t>(ms * delayRate + 0.5));
}

void TestMachine::startBand(const BandConditions& band) {
    bandEvents.push_back({clock_.nowMs, true, band});
}

void TestMachine::stopBand() {
    bandEvents.push_back({clock_.nowMs, false, {}});
}

TimeOfDay TestMachine::timeOfDay() {
    // The cost of the query is charged first, so the time returned already includes it.
    advanceTo(clock_.nowMs + timeOfDayQueryMs);
    return timeOfDayAt(clock_);
}

CalendarTime TestMachine::localTime() {
    const TimeOfDay t = timeOfDayAt(clock_);
    CalendarTime local = date;
    local.hours = t.hours;
    local.minutes = t.minutes;
    local.seconds = t.seconds;
    return local;
}

int TestMachine::mousePressCount() {
    applyMouseEvents();
    const int count = pressCount_;
    pressCount_ = 0;
    // Fetching the count also clears a quick click not yet seen, so the next mouseState() does not
    // report it as held.
    quickClickUnseen_ = false;
    return count;
}

MouseState TestMachine::mouseState() {
    applyMouseEvents();
    // The state is copied before idlePoll() may move the clock; events that fall due there show at
    // the next query.
    MouseState state = mouseNow_;
    if (quickClickUnseen_) state.buttons |= mouseLeftButton;
    quickClickUnseen_ = false;
    if (!keys_.empty() && keys_.front().timeMs <= clock_.nowMs) return state;
    // Polling the mouse until a key arrives is idling too.
    idlePoll();
    return state;
}

bool TestMachine::printLines(const std::vector<std::string>& lines) {
    printJobs.push_back(lines);
    return printSucceeds;
}

std::uint8_t TestMachine::portIn(std::uint16_t port) {
    return portReader(port);
}

void TestMachine::portOut(std::uint16_t port, std::uint8_t value) {
    portWrites.emplace_back(port, value);
    if (portWriter) portWriter(port, value);
}

InterruptHandler TestMachine::interruptVector(int number) {
    const auto it = vectors.find(number);
    // Looking up with find() keeps a mere query from adding an entry to the vectors map.
    return it == vectors.end() ? nullptr : it->second;
}

void TestMachine::setInterruptVector(int number, InterruptHandler handler) {
    vectors[number] = handler;
}

void TestMachine::exitProgram(int code) {
    throw ProgramExited{code};
}
