#include "storage/parameter_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>

#include "base/settings.h"
#include "platform/files.h"
#include "storage/disk_error.h"

namespace {

constexpr std::int16_t firstMiddleLayout = 352;
constexpr int firstStoredCharacter = 30;
constexpr int lastStoredCharacter = 154;
constexpr char storedSpace = ' ';

// One word of the settings part: a number, held on loading to the range its keys and editors
// keep (so that the status line never wraps and nothing divides by a speed or timing factor of
// 0), or a flag (1 on, anything else off).
struct Field {
    std::int16_t Settings::*number = nullptr;
    bool Settings::*flag = nullptr;
    int min = std::numeric_limits<std::int16_t>::min();
    int max = std::numeric_limits<std::int16_t>::max();
};

constexpr Field numberField(std::int16_t Settings::*number) {
    return {number, nullptr};
}
constexpr Field rangedField(std::int16_t Settings::*number, int min, int max) {
    return {number, nullptr, min, max};
}
constexpr Field flagField(bool Settings::*flag) {
    return {nullptr, flag};
}

// Words 2..29 of layout 360; word 1 is the layout number.
constexpr std::array<Field, 28> layout360 = {
    rangedField(&Settings::speedCpm, minSpeedCpm, maxSpeedCpm),
    rangedField(&Settings::toneHz, minToneHz, maxToneHz),
    rangedField(&Settings::letterSpace, minLetterSpaceEditor, maxLetterSpace),
    rangedField(&Settings::groupCharCount, minGroupCharCount, maxGroupCharCount),
    rangedField(&Settings::timingFactor, minTimingFactor, maxTimingFactor),
    rangedField(&Settings::textBackColor, 0, maxBackColor),
    rangedField(&Settings::textColor, 0, maxTextColor),
    rangedField(&Settings::infoBackColor, 0, maxBackColor),
    rangedField(&Settings::infoTextColor, 0, maxTextColor),
    numberField(&Settings::keyerPort),
    rangedField(&Settings::digitGroupLimit, minDigitGroupLimit, maxDigitGroupLimit),
    flagField(&Settings::digitGroups),
    flagField(&Settings::fiveGroups),
    rangedField(&Settings::speedStep, minSpeedStep, maxSpeedStep),
    flagField(&Settings::keyerAutoSpeed),
    flagField(&Settings::keyerDoubleScreen),
    flagField(&Settings::keyerQsoMode),
    flagField(&Settings::groupLetters),
    flagField(&Settings::groupNumbers),
    flagField(&Settings::groupPunctuation),
    flagField(&Settings::badKeying),
    rangedField(&Settings::dashWeight, minDashWeight, maxDashWeight),
    numberField(&Settings::keyerDotMin),
    numberField(&Settings::keyerDotMax),
    numberField(&Settings::keyerDashMin),
    numberField(&Settings::keyerDashMax),
    numberField(&Settings::keyerLetterGap),
    numberField(&Settings::keyerWordGap),
};

constexpr std::size_t positionOf(std::int16_t Settings::*number) {
    std::size_t i = 0;
    while (layout360[i].number != number) ++i;
    return i;
}

// The older layouts hold runs of layout 360's fields, in its order: [first, end) positions.
struct FieldRun {
    std::size_t first, end;
};
constexpr FieldRun fieldsFromTo(std::int16_t Settings::*first, std::int16_t Settings::*last) {
    return {positionOf(first), positionOf(last) + 1};
}
constexpr FieldRun allFields{0, layout360.size()};
constexpr FieldRun middleLayoutSettings = fieldsFromTo(&Settings::speedCpm, &Settings::speedStep);
constexpr FieldRun oldestLayoutSettings =
    fieldsFromTo(&Settings::toneHz, &Settings::digitGroupLimit);  // after its first word
constexpr FieldRun keyerWindows = fieldsFromTo(&Settings::keyerDotMin, &Settings::keyerWordGap);

// Flag words are applied only once the whole file is read; a flag whose word was not read
// keeps its value.
using PendingFlags = std::array<std::optional<std::int16_t>, layout360.size()>;

void readFields(WordFile& file, FieldRun run, PendingFlags& flags) {
    for (std::size_t i = run.first; i < run.end && !diskErrorPending(); ++i) {
        const std::int16_t word = readWord(file);
        if (diskErrorPending()) return;
        if (layout360[i].number) {
            settings.*layout360[i].number = word;
        } else {
            flags[i] = word;
        }
    }
}

void applyFlags(const PendingFlags& flags) {
    for (std::size_t i = 0; i < layout360.size(); ++i)
        if (flags[i]) settings.*layout360[i].flag = *flags[i] == 1;
}

void holdToRanges() {
    for (const Field& field : layout360) {
        if (!field.number) continue;
        std::int16_t& value = settings.*field.number;
        value = static_cast<std::int16_t>(std::clamp<int>(value, field.min, field.max));
    }
}

std::int16_t fieldWord(const Field& field) {
    if (field.number) return settings.*field.number;
    return settings.*field.flag ? 1 : 0;
}

// A count word, then that many character words; characters beyond the string's room are
// dropped, but every word is still read. The count is bounded by the file itself: reading
// stops at the first failed word.
template <std::size_t Max>
void readString(WordFile& file, BoundedString<Max>& s) {
    s.clear();
    const std::int16_t count = readWord(file);
    for (int i = 0; i < count && !diskErrorPending(); ++i) {
        const std::int16_t word = readWord(file);
        if (!diskErrorPending()) s.append(static_cast<char>(word & 0xFF));
    }
}

void readLessons(WordFile& file) {
    for (int lesson = 1; lesson <= 9 && !diskErrorPending(); ++lesson)
        readString(file, lessonTable[lesson]);
}

std::int16_t storedCharacter(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code >= firstStoredCharacter && code <= lastStoredCharacter ? code : storedSpace;
}

template <std::size_t Max>
void writeString(WordFile& file, const BoundedString<Max>& s) {
    writeWord(file, static_cast<std::int16_t>(s.size()));
    for (std::size_t i = 0; i < s.size(); ++i) writeWord(file, storedCharacter(s[i]));
}

// The oldest layout has no number: its first word is already the speed.
void readOldestLayout(WordFile& file, std::int16_t speedCpm, PendingFlags& flags) {
    settings.speedCpm = speedCpm;
    readFields(file, oldestLayoutSettings, flags);
    readFields(file, keyerWindows, flags);
}

void readNumberedLayout(WordFile& file, std::int16_t layout, PendingFlags& flags) {
    if (layout < currentFormatVersion) {  // 352..359: two flags and no dash weight
        readFields(file, middleLayoutSettings, flags);
        readFields(file, keyerWindows, flags);
    } else {
        readFields(file, allFields, flags);
    }
    if (!diskErrorPending()) readString(file, settings.punctuationSet);
}

}  // namespace

void loadParameters() {
    // What a save killed in an earlier run left behind goes at the start.
    removeLeftReplacements(parameterFileName);
    WordFile file;
    openWordFile(file, parameterFileName);
    PendingFlags flags;
    const std::int16_t first = readWord(file);
    if (!diskErrorPending()) {
        if (first < firstMiddleLayout) {
            readOldestLayout(file, first, flags);
        } else {
            readNumberedLayout(file, first, flags);
        }
        readLessons(file);
    }
    closeWordFile(file);
    applyFlags(flags);
    settings.formatVersion = currentFormatVersion;
    holdToRanges();
    reportDiskError();
}

void saveParameters() {
    WordFile file;
    createWordFile(file, parameterFileName);
    writeWord(file, currentFormatVersion);
    for (const Field& field : layout360) writeWord(file, fieldWord(field));
    writeString(file, settings.punctuationSet);
    for (int lesson = 1; lesson <= 9; ++lesson) writeString(file, lessonTable[lesson]);
    closeWordFile(file);
    reportDiskError();
}
