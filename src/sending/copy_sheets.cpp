#include "sending/copy_sheets.h"

#include <cstdint>

#include "band/band_conditions.h"
#include "base/program_state.h"
#include "base/screen_frame.h"
#include "morse/keying.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/models/cp437.h"
#include "platform/sound.h"
#include "platform/text_console.h"
#include "sending/group_generator.h"
#include "sending/text_sender.h"

namespace {

constexpr int readyColumn = 33, readyRow = 12;
const char* const readyText = "Are you ready ???";
constexpr int announcementMs = 4000;
constexpr std::int32_t hundredthsPerDay = 24 * 360000;

// The group ruler counts characters in groups of five: the text starts at column 6.
constexpr int groupRulerColumn = 5, groupTextColumn = 6;
const char* const groupRulerNumbers =
    "0           10          20          30          40          50          60";
const std::string groupRulerMarks =
    "╓─────┬─────╥─────┬─────╥─────┬─────╥─────┬─────╥─────┬─────╥─────┬─────╖"_cp;

// The text ruler counts screen columns.
constexpr int textRulerColumn = 1, textColumn = 1;
const char* const textRulerNumbers =
    "1        10        20        30        40        50        60        70        8";
const std::string textRulerMarks =
    "╓───┬────╥────┬────╥────┬────╥────┬────╥────┬────╥────┬────╥────┬────╥────┬────╖"_cp;

constexpr int rulerNumbersRow = 2, rulerMarksRow = 3;
constexpr int rowAboveText = 4;

std::int32_t hundredthsNow() {
    return hundredthsSinceMidnight(timeOfDay());
}

void drawRuler(int column, std::string_view numbers, std::string_view marks) {
    writeAt(column, rulerNumbersRow, numbers);
    writeAt(column, rulerMarksRow, marks);
}

}  // namespace

void announceGeneratedText(void (*make)()) {
    const std::int32_t t0 = hundredthsNow();
    writeAt(readyColumn, readyRow, readyText);
    make();

    // The message stays up four seconds in all, the generation included. A generation that
    // crosses midnight is measured across it, not as a day's wait. A sound rendered flat out
    // has no wall time in it: there the generation takes none, so the same keys always give
    // the same recording.
    std::int32_t spent = soundInRealTime() ? hundredthsNow() - t0 : 0;
    if (spent < 0) spent += hundredthsPerDay;
    const std::int32_t restMs = announcementMs - 10 * spent;
    if (restMs > 0) delayMs(static_cast<int>(restMs));

    // Keys and clicks during the announcement neither stop nor pause the sending.
    discardWaitingKeys();
    clearMouseClicks();
    lastKey = ' ';
}

void drawTextRuler() {
    drawRuler(textRulerColumn, textRulerNumbers, textRulerMarks);
}

void groupCopySheet() {
    clearTextBuffer();
    if (charPool.empty()) return;
    announceGeneratedText(generateGroups);
    sendColumn = groupTextColumn;
    sendRow = rowAboveText;
    sentChars = 0;
    hiddenText = false;
    clearWindow();
    drawRuler(groupRulerColumn, groupRulerNumbers, groupRulerMarks);
    beginBand();
    sendPreamble();
    sendText();
}

void textCopySheet() {
    clearWindow();
    if (fileStatus != 0) return;
    clearMouseClicks();  // clicks made before the exercise do not stop it
    sendColumn = textColumn;
    sendRow = rowAboveText;
    sentChars = 0;
    writeAt(readyColumn, readyRow, readyText);
    delayMs(announcementMs);
    beginBand();
    sendPreamble();

    // The last key pressed meanwhile stays in lastKey: an Esc, or a click, makes the sender
    // key nothing.
    while (keyAvailable()) lastKey = readKey();
    mouseClickAsEsc();
    clearWindow();
    drawTextRuler();
    sendText();
}
