#include "base/settings.h"

#include "base/program_state.h"
#include "base/screen_frame.h"
#include "platform/models/cp437.h"
#include "platform/nearest.h"
#include "platform/sound.h"

Settings settings;
double exactDotUnitMs = 0;
LessonTable lessonTable;

namespace {

// The start order with colon and underscore exchanged.
const char* const standardPunctuation = ".,/?(=-:\"';_";

constexpr std::array<const char*, 10> defaultLessons = {"",      "ANRGW", "UDVB", "LFZC",  "QYPX",
                                                        "ESTOK", "IMHJ",  "",     "64275", "19380"};

}  // namespace

void applyStartDefaults() {
    settings = Settings{};
    const ProgramState fresh;
    hiddenText = fresh.hiddenText;
    qsoSending = fresh.qsoSending;
    lastChoice = fresh.lastChoice;
    primaryChars = fresh.primaryChars;
}

void loadDefaultLessons() {
    for (std::size_t i = 0; i < defaultLessons.size(); ++i) lessonTable[i] = defaultLessons[i];
}

void applyStandardSettings() {
    noSound();
    Settings standard;  // the start values, then the standard settings' own
    standard.speedCpm = 60;
    standard.keyerPort = 3;
    standard.digitGroupLimit = 1;
    standard.punctuationSet = standardPunctuation;
    // What the standard settings leave as they are.
    standard.formatVersion = settings.formatVersion;
    standard.practiceSeconds = settings.practiceSeconds;
    standard.speedStep = settings.speedStep;
    standard.dotWeight = settings.dotWeight;
    standard.keyerQsoMode = settings.keyerQsoMode;
    standard.digitGroups = !settings.digitGroups;  // inverted, not set
    settings = standard;
    recomputeDotUnit();
    loadDefaultLessons();
    drawScreenFrame();
}

void recomputeDotUnit() {
    setDotUnitFor(settings.speedCpm);
}

double exactDotUnitFor(int speedCpm) {
    // A speed of 0 or less (a damaged parameter file) follows the slowest speed the editors
    // allow instead of dividing by it.
    const int speed = speedCpm > 0 ? speedCpm : minSpeedCpm;
    return double(settings.timingFactor) / speed;
}

std::int16_t dotUnitFor(int speedCpm) {
    return static_cast<std::int16_t>(nearest(exactDotUnitFor(speedCpm)));
}

void setDotUnitFor(int speedCpm) {
    exactDotUnitMs = exactDotUnitFor(speedCpm);
    settings.dotUnit = dotUnitFor(speedCpm);
}
