/*
 * Decides which noise, fading, static and QRM apply to a sending, and starts and stops their
 * rendering. Each setting has two sources: an entry in runValues, filled from the environment,
 * wins over the field in exerciseSettings, and bandChoice() merges the two. The variables
 * therefore count only for sendings begun after readBandEnvironment(). beginBand() and endBand()
 * share bandRunning, so a second begin does not restart the band and the first end stops it,
 * however many begins came before.
 */
#include "band/band_conditions.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "band/second_station.h"
#include "base/settings.h"
#include "platform/environment.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/sound.h"

namespace {

// The row is found by comparing member pointers, so a band field needs its row in
// exerciseSettingRows() before its text can be parsed or its value named.
const ExerciseSettingRow& rowOf(int ExerciseSettings::*field) {
    for (const ExerciseSettingRow& row : exerciseSettingRows())
        if (row.field == field) return row;
    std::abort();  // every band setting has its row
}

// One of the row's words, or a number in the range beyond the values the words name.
std::optional<int> parseValue(const ExerciseSettingRow& row, std::string_view text) {
    for (std::size_t i = 0; i < row.words.size(); ++i)
        if (text == row.words[i]) return row.minimum + static_cast<int>(i);
    // from_chars accepts no leading plus, so +10 would be refused without this.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    // Numbers begin after the values that have words. Noise has minimum -7 and one word, so -6 to
    // 20 pass and -7 can only be written as off. Fading has words for all of 0 to 2, so no number
    // passes.
    if (value < row.minimum + static_cast<int>(row.words.size()) || value > row.maximum)
        return std::nullopt;
    return value;
}

// The value must be one the row has a word for, as the index is not checked: fading 2 gives
// words[2], fast.
std::string wordOf(int ExerciseSettings::*field, int value) {
    const ExerciseSettingRow& row = rowOf(field);
    return row.words[static_cast<std::size_t>(value - row.minimum)];
}

struct BandVariable {
    const char* name;
    int ExerciseSettings::*field;
    int BandChoice::*choice;
    const char* allowed;
};

const BandVariable bandVariables[] = {
    {"ZAM_MORSE_NOISE", &ExerciseSettings::bandNoise, &BandChoice::noise,
     "off or a signal-to-noise ratio from -6 to 20 dB"},
    {"ZAM_MORSE_FADING", &ExerciseSettings::bandFading, &BandChoice::fading, "off, slow or fast"},
    {"ZAM_MORSE_STATIC", &ExerciseSettings::bandStatic, &BandChoice::staticCrashes, "off or on"},
    {"ZAM_MORSE_QRM", &ExerciseSettings::bandQrm, &BandChoice::secondStation, "off or on"},
};
constexpr std::size_t variableCount = std::size(bandVariables);

// Entry i belongs to bandVariables[i]; an empty one leaves the saved setting in force.
std::array<std::optional<int>, variableCount> runValues;  // from the environment
bool bandRunning = false;

void reportBadValue(const char* name, const std::string& value, const char* allowed,
                    const char* instead) {
    logLine(std::string(name) + "=" + value + " is not " + allowed + "; " + instead + ".");
}

void readSeed() {
    const std::optional<std::string> text = environmentValue("ZAM_MORSE_SEED");
    if (!text) return;
    unsigned seed = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), seed);
    // The whole text must be digits that fit an unsigned: 12x, -1 and an empty text are all
    // reported.
    if (error == std::errc{} && end == text->data() + text->size()) {
        fixRandomSeed(seed);
    } else {
        reportBadValue("ZAM_MORSE_SEED", *text, "a whole number from 0 to 4294967295",
                       "the run is not seeded");
    }
}

}  // namespace

BandChoice bandChoice() {
    BandChoice choice;
    for (std::size_t i = 0; i < variableCount; ++i) {
        const BandVariable& v = bandVariables[i];
        choice.*v.choice = runValues[i].value_or(exerciseSettings.*v.field);
    }
    return choice;
}

bool anyBandCondition(const BandChoice& c) {
    return c.noise != noiseOff || c.fading != fadingOff || c.staticCrashes != 0 ||
           c.secondStation != 0;
}

void setBandSetting(int ExerciseSettings::*field, int value) {
    for (std::size_t i = 0; i < variableCount; ++i) {
        if (bandVariables[i].field != field) continue;
        exerciseSettings.*field = value;
        // Otherwise the environment's value would go on hiding the new one in bandChoice().
        runValues[i].reset();
    }
}

void readBandEnvironment() {
    clearBandEnvironment();
    for (std::size_t i = 0; i < variableCount; ++i) {
        const BandVariable& v = bandVariables[i];
        const std::optional<std::string> text = environmentValue(v.name);
        if (!text) continue;
        runValues[i] = parseValue(rowOf(v.field), *text);
        if (runValues[i]) continue;
        reportBadValue(v.name, *text, v.allowed, "the standard value (off) is used");
        // Stored rather than left empty, so that a bad value also overrides the saved setting:
        // with fading saved as slow, a misspelt word gives off for this run.
        runValues[i] = ExerciseSettings{}.*v.field;
    }
    readSeed();
}

void clearBandEnvironment() {
    runValues = {};
    bandRunning = false;
}

void beginBand() {
    if (bandRunning) return;
    const BandChoice choice = bandChoice();
    if (!anyBandCondition(choice)) return;
    BandConditions band;
    band.noise = choice.noise != noiseOff;
    // With noise off the setting holds -7, which is a mark and not a ratio, so it is not passed
    // on.
    if (band.noise) band.snrDb = choice.noise;
    // The cast needs Fading to number off, slow and fast as FadingSetting does.
    band.fading = static_cast<Fading>(choice.fading);
    band.staticCrashes = choice.staticCrashes != 0;
    if (choice.secondStation != 0) band.secondStation = secondStationKeying();
    band.toneHz = settings.toneHz;
    band.seed = bandRandomBits();
    startBand(band);
    bandRunning = true;
}

void endBand() {
    if (!bandRunning) return;
    stopBand();
    bandRunning = false;
}

std::string noiseText(int noise) {
    if (noise == noiseOff) return "off";
    // to_string brings the minus sign but no plus: 10 gives "+10 dB", 0 gives "0 dB".
    return (noise > 0 ? "+" : "") + std::to_string(noise) + " dB";
}

std::string fadingText(int fading) {
    return wordOf(&ExerciseSettings::bandFading, fading);
}

std::string bandSummary(const BandChoice& c) {
    return "noise " + noiseText(c.noise) + ", fading " + fadingText(c.fading) + ", static " +
           wordOf(&ExerciseSettings::bandStatic, c.staticCrashes) + ", QRM " +
           wordOf(&ExerciseSettings::bandQrm, c.secondStation);
}
