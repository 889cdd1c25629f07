/*
 * Makes up the partner station of a simulated contact from random draws: a report, a call, entries
 * from four fixed tables and a weather phrase. drawQsoStation takes its random function as a
 * parameter and touches no shared state, so the same sequence of draws gives the same station.
 * generateStation is the step that changes the program's state: it resets the topics and puts a
 * new station in place.
 */
#include "qso/qso_station.h"

#include <string>

#include "morse/morse_table.h"
#include "platform/random.h"

QsoStation qsoStation;
std::array<bool, topicFlagCount + 1> topicUsed{};

// The size is also the draw range, so a list shorter than its declared size would leave empty
// entries that can still be drawn.
const std::array<std::string_view, 20> nameTable = {
    "Hans",    "Peter",  "Klaus",  "Werner", "Dieter",  "Helmut", "Wolfgang",
    "Manfred", "Horst",  "Karl",   "Walter", "Gerhard", "Bernd",  "Rudolf",
    "Michael", "Thomas", "Stefan", "Monika", "Ingrid",  "Ursula",
};

const std::array<std::string_view, 20> townTable = {
    "Berlin",   "Hamburg", "Bremen", "Hannover", "Dresden", "Leipzig",  "Kiel",
    "Bonn",     "Ulm",     "Essen",  "Kassel",   "Erfurt",  "Rostock",  "Potsdam",
    "Freiburg", "Mainz",   "Wien",   "Salzburg", "Bad Ems", "Den Haag",
};

const std::array<std::string_view, 10> rigTable = {
    "Kenwood TS-440S", "Kenwood TS-50", "Kenwood TR-751E",   "Yaesu FT 1000", "Yaesu FT 757 GX2",
    "Yaesu FT 890",    "Icom IC-736",   "President Lincoln", "Icom IC-729",   "Yaesu FT-707",
};

const std::array<std::string_view, 6> antennaTable = {
    "magnetic loop", "GP", "3 el Beam", "w3dzz", "dipol", "cubical quad",
};

// The temperature is printed as given; form 3 says "below zero" in words, so it needs a positive
// number. A form outside 1..4 gets the shower.
TextLine weatherPhrase(int form, int temperature) {
    const std::string t = std::to_string(temperature);
    switch (form) {
        case 1:
            return TextLine("sunny and " + t + " dgr");
        case 2:
            return TextLine("rainy and cold");
        case 3:
            return TextLine("snowy and " + t + " dgr below zero");
        case 4:
            return TextLine("windy = tmp abt " + t + " dgr");
        default:
            return TextLine(t + " dgr and a heavy shower");
    }
}

namespace {

using Draw = int (*)(int);

// Draws codes 1..range until one is at least `lowest` and has a Morse code.
char drawCodedCharacter(Draw draw, int range, int lowest) {
    int c = 0;
    do {
        // Codes outside the wanted span are thrown away: for letters at most 26 of 90 draws count.
        // Some code from lowest to range must have a Morse code, or the loop never ends.
        c = draw(range) + 1;
    } while (c < lowest || !hasMorseCode(c));
    return static_cast<char>(c);
}

char drawLetter(Draw draw) {
    return drawCodedCharacter(draw, 'Z', 'A');
}
char drawDigit(Draw draw) {
    return drawCodedCharacter(draw, '9', '0');
}

template <std::size_t N>
std::string_view drawEntry(Draw draw, const std::array<std::string_view, N>& table) {
    // The index is not checked, so draw(N) must stay within 0..N-1.
    return table[static_cast<std::size_t>(draw(static_cast<int>(N)))];
}

}  // namespace

QsoStation drawQsoStation(int (*draw)(int)) {
    QsoStation station;
    // The three digits lie in 4..5, 1..9 and 6..8: draws of 1, 8 and 2 give "598".
    station.rst.append(static_cast<char>('0' + draw(2) + 4));
    station.rst.append(static_cast<char>('0' + draw(9) + 1));
    station.rst.append(static_cast<char>('0' + draw(3) + 6));

    station.call.append(drawLetter(draw));
    station.call.append(drawLetter(draw));
    station.call.append(drawDigit(draw));
    for (int i = 0; i < 3; ++i) station.call.append(drawLetter(draw));

    // The station holds views, not copies; they stay valid because the tables refer to string
    // literals.
    station.name = drawEntry(draw, nameTable);
    station.qth = drawEntry(draw, townTable);
    station.rig = drawEntry(draw, rigTable);
    station.antenna = drawEntry(draw, antennaTable);
    // Drawn in its own statement, since the order in which call arguments are evaluated is not
    // fixed. Form 2 uses up this draw too.
    const int temperature = draw(highestTemperature) + 1;
    station.weather = weatherPhrase(draw(weatherFormCount) + 1, temperature);
    return station;
}

void generateStation() {
    // Flags left from the previous contact would mark topics as already dealt with for the new
    // partner.
    topicUsed.fill(false);
    qsoPartnerReady = true;
    qsoStation = drawQsoStation(randomInt);
}
