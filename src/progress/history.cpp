/*
 * Gathers what an exercise reports into a history entry and appends it as one line to the practice
 * history. Menus first set the current exercise, which later text sendings use for their kind and
 * detail; the other recorders name their own kind. During a contact the partner's seconds are
 * summed instead and go into the entry of the keyer run that ends it. All entries pass through
 * appendEntry, which adds the time and reports a failed write.
 */
#include "progress/history.h"

#include <algorithm>

#include "base/program_state.h"
#include "base/settings.h"
#include "morse/sending_speed.h"
#include "platform/clock.h"
#include "platform/line_file.h"
#include "platform/log.h"
#include "platform/models/cp437.h"
#include "platform/sound.h"

namespace {

struct CurrentExercise {
    ExerciseKind kind = ExerciseKind::none;
    std::string detail;  // UTF-8
};

// Stays set after a sending is recorded, so a repeat of the text gets a line with the same kind
// and detail.
CurrentExercise current;
int contactSeconds = 0;      // the partner station's sendings in the running keyer run
bool failureLogged = false;  // a history that cannot be written is said once a run

// The entry needs no time from its caller: it is stamped here, at the end of the exercise.
void appendEntry(HistoryEntry entry) {
    // A run rendered flat out would be recorded at thousands of characters a minute.
    if (!soundInRealTime()) return;
    entry.time = localTime();
    const std::string failure = appendToFile(historyFileName, historyHeader, historyLine(entry));
    if (failure.empty() || failureLogged) return;
    failureLogged = true;
    logLine(std::string("the practice history ") + historyFileName + " cannot be written (" +
            failure + "); exercises of this run are missing from it.");
}

// A name as stored: UTF-8 as it is, else the CP437 bytes of an old file.
std::string fileDetail(std::string_view fileName) {
    // The conversion to CP437 serves only as a test: its result is dropped, and a name that fails
    // it is read as CP437 bytes.
    const bool utf8 = utf8ToCp437(fileName).has_value();
    return historyFieldText(utf8 ? std::string(fileName) : cp437ToUtf8Glyphs(fileName));
}

void setSpeed(HistoryEntry& entry, int characters, int seconds) {
    const SendingSpeed speed = sendingSpeed(characters, seconds);
    entry.cpm = speed.cpm;
    entry.wpm = speed.wpm;
}

HistoryEntry currentEntry() {
    HistoryEntry entry;
    entry.kind = current.kind;
    entry.detail = current.detail;
    return entry;
}

}  // namespace

void beginExercise(ExerciseKind kind, std::string_view cp437Detail) {
    current = {kind, historyFieldText(cp437ToUtf8Glyphs(cp437Detail))};
}

void beginFileExercise(ExerciseKind kind, std::string_view fileName) {
    current = {kind, fileDetail(fileName)};
}

void recordSentText(int characters, int seconds) {
    // This test comes before the one for the current exercise, so partner sendings are counted
    // even when no menu exercise was begun.
    if (qsoSending) {
        contactSeconds += seconds;
        return;
    }
    if (current.kind == ExerciseKind::none) return;
    HistoryEntry entry = currentEntry();
    setSpeed(entry, characters, seconds);
    entry.characters = characters;
    entry.seconds = seconds;
    appendEntry(entry);
}

void recordKeyboardSending(int characters) {
    // Speed and errors keep their -1 and are written as empty fields; the seconds keep their
    // default 0 and are written as "0".
    HistoryEntry entry;
    entry.kind = ExerciseKind::keyboardSending;
    entry.characters = characters;
    appendEntry(entry);
}

void recordVerifiedCopy(std::string_view codeFileName, int characters, int errors,
                        std::string_view missedCp437) {
    HistoryEntry entry;
    entry.kind = ExerciseKind::verifiedCopy;
    entry.detail = fileDetail(codeFileName);
    entry.characters = characters;
    entry.errors = errors;
    entry.missed = historyFieldText(cp437ToUtf8Glyphs(missedCp437));
    appendEntry(entry);
}

void recordKeyerTiming(int seconds, int characters, int mistakes) {
    HistoryEntry entry;
    entry.kind = ExerciseKind::keyerTiming;
    setSpeed(entry, characters, seconds);
    entry.characters = characters;
    entry.seconds = seconds;
    entry.errors = mistakes;
    appendEntry(entry);
}

void recordKeyerRun(int seconds) {
    HistoryEntry entry;
    entry.kind = settings.keyerQsoMode ? ExerciseKind::qsoContact : ExerciseKind::keyerRun;
    // A negative duration counts as 0 but the partner's time is kept: -5 with 40 contact seconds
    // gives 40.
    entry.seconds = std::max(0, seconds) + contactSeconds;  // a timing across midnight: none
    // Cleared for each run, whether or not a line gets written; otherwise the next run would count
    // the same partner seconds again.
    contactSeconds = 0;
    appendEntry(entry);
}

void recordGradedExercise(ExerciseKind kind, std::string_view cp437Detail, SendingSpeed speed,
                          int characters, int seconds, int errors, std::string_view missedCp437) {
    HistoryEntry entry;
    entry.kind = kind;
    entry.detail = historyFieldText(cp437ToUtf8Glyphs(cp437Detail));
    // The speed is taken as the caller gives it, not worked out from characters and seconds as in
    // setSpeed.
    entry.cpm = speed.cpm;
    entry.wpm = speed.wpm;
    entry.characters = characters;
    entry.seconds = seconds;
    entry.errors = errors;
    entry.missed = historyFieldText(cp437ToUtf8Glyphs(missedCp437));
    appendEntry(entry);
}

void resetHistory() {
    current = {};
    contactSeconds = 0;
    failureLogged = false;
}
