#include "shell/settings.h"

#include "platform/cp437.h"
#include "platform/nearest.h"
#include "platform/sound.h"
#include "shell/console.h"
#include "shell/program_state.h"

Settings settings;
LessonTable lessonTable;

namespace {

const char* const startPunctuation = ".,/?(=-_\"';:";
const char* const standardPunctuation = ".,/?(=-:\"';_";

constexpr std::array<const char*, 10> defaultLessons = {"",      "ANRGW", "UDVB", "LFZC",  "QYPX",
                                                        "ESTOK", "IMHJ",  "",     "64275", "19380"};

void setKeyerWindows() {
    settings.keyerDotMin = 0;
    settings.keyerDotMax = 11;
    settings.keyerDashMin = 12;
    settings.keyerDashMax = 32;
    settings.keyerLetterGap = 18;
    settings.keyerWordGap = 33;
}

}  // namespace

void applyStartDefaults() {
    settings = {};
    settings.formatVersion = currentFormatVersion;
    settings.speedCpm = 75;
    settings.toneHz = 800;
    settings.letterSpace = 3;
    settings.keyerPort = 0;
    settings.practiceSeconds = 0;
    settings.groupCharCount = 180;
    settings.timingFactor = 6000;
    settings.digitGroupLimit = 12;
    settings.infoBackColor = 2;
    settings.textBackColor = 1;
    settings.infoTextColor = 11;
    settings.textColor = 10;
    setKeyerWindows();
    settings.speedStep = 0;
    settings.dashWeight = 100;
    settings.dotWeight = 100;
    settings.punctuationSet = startPunctuation;
    settings.digitGroups = true;
    settings.keyerAutoSpeed = false;
    settings.keyerDoubleScreen = false;
    settings.groupLetters = true;
    settings.groupNumbers = false;
    settings.groupPunctuation = false;
    settings.fiveGroups = true;
    settings.keyerQsoMode = false;
    settings.badKeying = false;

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
    settings.toneHz = 800;
    settings.speedCpm = 60;
    settings.letterSpace = 3;
    settings.groupCharCount = 180;
    settings.timingFactor = 6000;
    settings.keyerPort = 3;
    setKeyerWindows();
    settings.digitGroupLimit = 1;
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

    settings.punctuationSet = standardPunctuation;
    settings.dashWeight = 100;
    settings.badKeying = false;
    settings.digitGroups = !settings.digitGroups;
    recomputeDotUnit();
    loadDefaultLessons();
    drawScreenFrame();
}

void recomputeDotUnit() {
    // A damaged parameter file may hold a speed of 0 or less; the dot unit then follows the
    // slowest speed the editors allow instead of dividing by it.
    const int speed = settings.speedCpm > 0 ? settings.speedCpm : minSpeedCpm;
    settings.dotUnit = static_cast<std::int16_t>(nearest(double(settings.timingFactor) / speed));
}
