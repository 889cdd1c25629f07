#include "storage/parameter_file.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/files.h"
#include "shell/settings.h"
#include "storage/disk_error.h"

namespace {

constexpr std::int16_t firstMiddleLayout = 352;
constexpr int firstStoredCharacter = 30;
constexpr int lastStoredCharacter = 154;
constexpr char storedSpace = ' ';

// A flag whose word was read; applied only after the whole file was read.
using PendingFlag = std::optional<std::int16_t>;

struct LoadedFlags {
    PendingFlag digitGroups, fiveGroups, keyerAutoSpeed, keyerDoubleScreen, keyerQsoMode,
        groupLetters, groupNumbers, groupPunctuation, badKeying;
};

void readField(WordFile& file, std::int16_t& field) {
    const std::int16_t word = readWord(file);
    if (!diskErrorPending()) field = word;
}

void readFlag(WordFile& file, PendingFlag& flag) {
    const std::int16_t word = readWord(file);
    if (!diskErrorPending()) flag = word;
}

void applyFlag(const PendingFlag& word, bool& flag) {
    if (word) flag = *word == 1;
}

void readKeyerWindows(WordFile& file) {
    readField(file, settings.keyerDotMin);
    readField(file, settings.keyerDotMax);
    readField(file, settings.keyerDashMin);
    readField(file, settings.keyerDashMax);
    readField(file, settings.keyerLetterGap);
    readField(file, settings.keyerWordGap);
}

// Words 2..12 of the numbered layouts (word 1..11 of the oldest, from toneHz on).
void readCommonSettings(WordFile& file) {
    readField(file, settings.toneHz);
    readField(file, settings.letterSpace);
    readField(file, settings.groupCharCount);
    readField(file, settings.timingFactor);
    readField(file, settings.textBackColor);
    readField(file, settings.textColor);
    readField(file, settings.infoBackColor);
    readField(file, settings.infoTextColor);
    readField(file, settings.keyerPort);
    readField(file, settings.digitGroupLimit);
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

void readLayout360(WordFile& file, LoadedFlags& flags) {
    readFlag(file, flags.digitGroups);
    readFlag(file, flags.fiveGroups);
    readField(file, settings.speedStep);
    readFlag(file, flags.keyerAutoSpeed);
    readFlag(file, flags.keyerDoubleScreen);
    readFlag(file, flags.keyerQsoMode);
    readFlag(file, flags.groupLetters);
    readFlag(file, flags.groupNumbers);
    readFlag(file, flags.groupPunctuation);
    readFlag(file, flags.badKeying);
    readField(file, settings.dashWeight);
    readKeyerWindows(file);
}

void readMiddleLayout(WordFile& file, LoadedFlags& flags) {
    readFlag(file, flags.digitGroups);
    readFlag(file, flags.fiveGroups);
    readField(file, settings.speedStep);
    readKeyerWindows(file);
}

void applyFlags(const LoadedFlags& f) {
    applyFlag(f.digitGroups, settings.digitGroups);
    applyFlag(f.fiveGroups, settings.fiveGroups);
    applyFlag(f.keyerAutoSpeed, settings.keyerAutoSpeed);
    applyFlag(f.keyerDoubleScreen, settings.keyerDoubleScreen);
    applyFlag(f.keyerQsoMode, settings.keyerQsoMode);
    applyFlag(f.groupLetters, settings.groupLetters);
    applyFlag(f.groupNumbers, settings.groupNumbers);
    applyFlag(f.groupPunctuation, settings.groupPunctuation);
    applyFlag(f.badKeying, settings.badKeying);
}

// The program divides by the speed and by the timing factor: a damaged file must not make
// either zero or negative. Both are held within the ranges their editors keep.
void keepDivisorsSound() {
    settings.speedCpm =
        static_cast<std::int16_t>(std::clamp<int>(settings.speedCpm, minSpeedCpm, maxSpeedCpm));
    settings.timingFactor = static_cast<std::int16_t>(
        std::clamp<int>(settings.timingFactor, minTimingFactor, maxTimingFactor));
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

std::int16_t flagWord(bool flag) {
    return flag ? 1 : 0;
}

}  // namespace

void loadParameters() {
    WordFile file;
    openWordFile(file, parameterFileName);
    LoadedFlags flags;
    const std::int16_t first = readWord(file);
    if (!diskErrorPending()) {
        if (first < firstMiddleLayout) {
            settings.speedCpm = first;
            readCommonSettings(file);
            readKeyerWindows(file);
        } else {
            readField(file, settings.speedCpm);
            readCommonSettings(file);
            if (first < currentFormatVersion) {
                readMiddleLayout(file, flags);
            } else {
                readLayout360(file, flags);
            }
            if (!diskErrorPending()) readString(file, settings.punctuationSet);
        }
        readLessons(file);
    }
    closeWordFile(file);
    applyFlags(flags);
    settings.formatVersion = currentFormatVersion;
    keepDivisorsSound();
    reportDiskError();
}

void saveParameters() {
    WordFile file;
    createWordFile(file, parameterFileName);
    const Settings& s = settings;
    const std::int16_t words[] = {currentFormatVersion,
                                  s.speedCpm,
                                  s.toneHz,
                                  s.letterSpace,
                                  s.groupCharCount,
                                  s.timingFactor,
                                  s.textBackColor,
                                  s.textColor,
                                  s.infoBackColor,
                                  s.infoTextColor,
                                  s.keyerPort,
                                  s.digitGroupLimit,
                                  flagWord(s.digitGroups),
                                  flagWord(s.fiveGroups),
                                  s.speedStep,
                                  flagWord(s.keyerAutoSpeed),
                                  flagWord(s.keyerDoubleScreen),
                                  flagWord(s.keyerQsoMode),
                                  flagWord(s.groupLetters),
                                  flagWord(s.groupNumbers),
                                  flagWord(s.groupPunctuation),
                                  flagWord(s.badKeying),
                                  s.dashWeight,
                                  s.keyerDotMin,
                                  s.keyerDotMax,
                                  s.keyerDashMin,
                                  s.keyerDashMax,
                                  s.keyerLetterGap,
                                  s.keyerWordGap};
    for (std::int16_t word : words) writeWord(file, word);
    writeString(file, s.punctuationSet);
    for (int lesson = 1; lesson <= 9; ++lesson) writeString(file, lessonTable[lesson]);
    closeWordFile(file);
    reportDiskError();
}
