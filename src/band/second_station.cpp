/*
 * Makes up one transmission of a station in contact with another and turns it into tone and
 * silence lengths. Two stations and a speed are drawn first, transmission() composes the text, and
 * each character goes through keyCharacter() into a Keying, which keeps tones and silences
 * alternating. Every length passes through uneven(), so the draws, and with them a seeded run,
 * depend on the order of these steps.
 */
#include "band/second_station.h"

#include <algorithm>
#include <string>

#include "base/settings.h"
#include "morse/morse_table.h"
#include "platform/random.h"
#include "qso/qso_generator.h"
#include "qso/qso_station.h"

namespace {

// Its speed beside the student's, in percent, and the speeds it keeps to.
constexpr int lowestSpeedPercent = 70, speedPercentSpread = 61;
constexpr int lowestStationCpm = 40, highestStationCpm = 250;
constexpr int phrasesPerTransmission = 4;
constexpr int lowestPauseMs = 2000, pauseSpreadMs = 3000;

// The fist: each element and gap off its nominal length by a few percent, drawn anew.
struct Spread {
    int lowestPercent;
    int spreadPercent;
};
constexpr Spread toneSpread{88, 25};  // 88..112 %
constexpr Spread elementGapSpread{85, 31};
constexpr Spread letterGapSpread{80, 51};
constexpr Spread wordGapSpread{80, 61};

// Works in whole milliseconds, rounding down: a nominal tone of 180 ms comes out at 158 to 201.
// The floor of 1 keeps a very short length from becoming 0.
int uneven(int nominalMs, Spread spread) {
    const int percent = spread.lowestPercent + bandRandomInt(spread.spreadPercent);
    return std::max(1, nominalMs * percent / 100);
}

struct Keying {
    std::vector<int> lengths;  // tone, silence, tone, silence ...
    int unitMs = 0;

    void tone(int ms) {
        lengths.push_back(ms);
        lengths.push_back(0);
    }
    // Adds to the silence that tone() opened at 0, so gaps in a row merge and tones stay at even
    // indexes. A silence before the first tone is dropped, since the list must begin with a tone.
    void silence(int ms) {
        if (!lengths.empty()) lengths.back() += ms;
    }
};

void keyCharacter(Keying& k, int code) {
    for (char element : lookupCode(code)) {
        k.tone(uneven((element == '-' ? 3 : 1) * k.unitMs, toneSpread));
        k.silence(uneven(k.unitMs, elementGapSpread));
    }
    // Joins the one unit already added after the last element, making about three between letters;
    // the four of a space bring a word gap to about seven.
    k.silence(uneven(2 * k.unitMs, letterGapSpread));
}

std::string transmission(const QsoStation& station, const QsoStation& partner) {
    const std::vector<TextLine> phrases = contactPhrases(station, partner.call);
    std::string text = "CQ CQ de " + std::string(station.call.str()) + " ";
    for (int i = 0; i < phrasesPerTransmission; ++i) {
        // Each phrase is drawn independently, so one may come twice; the list must not be empty.
        text += phrases[static_cast<std::size_t>(bandRandomInt(int(phrases.size())))].str();
        text += " = ";
    }
    return text + std::string(partner.call.str()) + " de " + std::string(station.call.str()) + " k";
}

}  // namespace

std::vector<int> secondStationKeying() {
    const QsoStation station = drawQsoStation(bandRandomInt);
    const QsoStation partner = drawQsoStation(bandRandomInt);
    const int percent = lowestSpeedPercent + bandRandomInt(speedPercentSpread);
    // At 300 cpm the draw gives 210 to 390, cut to 250 at the top; at 50 cpm the lowest, 35, is
    // raised to 40.
    const int cpm =
        std::clamp(settings.speedCpm * percent / 100, lowestStationCpm, highestStationCpm);
    Keying k;
    k.unitMs = dotUnitFor(cpm);
    bool inWordGap = false;
    for (char character : transmission(station, partner)) {
        const int code = sendableCode(static_cast<unsigned char>(character));
        if (code == ' ') {
            // Only the first of several spaces lengthens the gap.
            if (!inWordGap) k.silence(uneven(4 * k.unitMs, wordGapSpread));
            inWordGap = true;
            continue;
        }
        inWordGap = false;
        keyCharacter(k, code);
    }
    k.silence(lowestPauseMs + bandRandomInt(pauseSpreadMs));
    return k.lengths;
}
