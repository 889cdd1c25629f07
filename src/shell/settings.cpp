/*
 * Holds the global settings and lesson table and fills them from one of two built-in sets. The
 * start set replaces the whole record and clears the session state. The standard set is laid over
 * whatever is there, then also resets the lessons, the dot unit and the screen. Both draw on one
 * block of shared values. The dot unit is derived from speed and timing factor, so it must be
 * recomputed after either changes.
 */
#include "shell/settings.h"

#include "platform/cp437.h"
#include "platform/nearest.h"
#include "platform/sound.h"
#include "shell/program_state.h"
#include "shell/screen_frame.h"

Settings settings;
LessonTable lessonTable;

namespace {

const char* const startPunctuation = ".,/?(=-_\"';:";
const char* const standardPunctuation = ".,/?(=-:\"';_";

constexpr std::array<const char*, 10> defaultLessons = {"",      "ANRGW", "UDVB", "LFZC",  "QYPX",
                                                        "ESTOK", "IMHJ",  "",     "64275", "19380"};

// The values that the start and the standard settings share.
void applySharedDefaults() {
    settings.toneHz = 800;
    settings.letterSpace = 3;
    settings.groupCharCount = 180;
    settings.timingFactor = 6000;
    // The dot range ends at 11 and the dash range starts at 12, so they neither overlap nor leave
    // a gap; change them together.
    settings.keyerDotMin = 0;
    settings.keyerDotMax = 11;
    settings.keyerDashMin = 12;
    settings.keyerDashMax = 32;
    settings.keyerLetterGap = 18;
    settings.keyerWordGap = 33;
    settings.infoBackColor = 2;
    settings.infoTextColor = 11;
    settings.textColor = 10;
    settings.textBackColor = 1;
    settings.keyerAutoSpeed = false;
    settings.keyerDoubleScreen = false;
    settings.groupLetters = true;
    settings.groupNumbers = false;
    settings.groupPunctuation = false;
    settings.fiveGroups = true;
    settings.dashWeight = 100;
    settings.badKeying = false;
}

}  // namespace

// Leaves the dot unit underived, so recomputeDotUnit has to run before it is used.
void applyStartDefaults() {
    settings = {};
    applySharedDefaults();
    settings.formatVersion = currentFormatVersion;
    settings.speedCpm = 75;
    settings.keyerPort = 0;
    settings.practiceSeconds = 0;
    settings.digitGroupLimit = 12;
    settings.speedStep = 0;
    settings.dotWeight = 100;
    settings.punctuationSet = startPunctuation;
    settings.digitGroups = true;
    settings.keyerQsoMode = false;

    hiddenText = false;
    qsoSending = false;
    lastChoice.clear();
    primaryChars.clear();
}

void loadDefaultLessons() {
    for (std::size_t i = 0; i < defaultLessons.size(); ++i) lessonTable[i] = defaultLessons[i];
}

void applyStandardSettings() {
    noSound();
    applySharedDefaults();
    settings.speedCpm = 60;
    settings.keyerPort = 3;
    settings.digitGroupLimit = 1;
    settings.punctuationSet = standardPunctuation;
    // Right after applyStartDefaults, which sets true, this gives false; a further call gives true
    // again.
    settings.digitGroups = !settings.digitGroups;  // inverted, not set
    // Needs the speed and timing factor set above: 6000 / 60 gives a dot unit of 100.
    recomputeDotUnit();
    loadDefaultLessons();
    drawScreenFrame();
}

void recomputeDotUnit() {
    settings.dotUnit = dotUnitFor(settings.speedCpm);
}

std::int16_t dotUnitFor(int speedCpm) {
    // A speed of 0 or less (a damaged parameter file) follows the slowest speed the editors
    // allow instead of dividing by it.
    const int speed = speedCpm > 0 ? speedCpm : minSpeedCpm;
    return static_cast<std::int16_t>(nearest(double(settings.timingFactor) / speed));
}
