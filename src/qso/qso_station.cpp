/*
 * Makes up the partner station of a simulated contact. generateStation fills the shared qsoStation
 * from random numbers and the four tables, and clears topicUsed so that a new contact starts with
 * every topic open. makeQsoReply calls it only while qsoPartnerReady is false, so one draw serves
 * the replies that follow until that flag is cleared.
 */
#include "qso/qso_station.h"

#include <string>

#include "morse/morse_table.h"
#include "platform/random.h"

QsoStation qsoStation;
std::array<bool, topicFlagCount + 1> topicUsed{};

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
        // Form 5 lands here, and so would a number outside 1..5.
        default:
            return TextLine(t + " dgr and a heavy shower");
    }
}

namespace {

// Draws codes 1..range until one is at least `lowest` and has a Morse code.
char drawCodedCharacter(int range, int lowest) {
    int c = 0;
    do {
        // A rejected draw is repeated: for a letter only the codes 65..90 out of 1..90 can pass.
        // The loop ends only if the range from lowest upwards holds a character with a Morse code.
        c = randomInt(range) + 1;
    } while (c < lowest || !hasMorseCode(c));
    return static_cast<char>(c);
}

char drawLetter() {
    return drawCodedCharacter('Z', 'A');
}
char drawDigit() {
    return drawCodedCharacter('9', '0');
}

// The index range comes from the table's own size. The entries are views of string literals, so
// they stay valid when kept in qsoStation.
template <std::size_t N>
std::string_view drawEntry(const std::array<std::string_view, N>& table) {
    return table[static_cast<std::size_t>(randomInt(static_cast<int>(N)))];
}

}  // namespace

void generateStation() {
    // The three digits lie in 4..5, 1..9 and 6..8: draws of 1, 8 and 2 give 598.
    qsoStation.rst.clear();
    qsoStation.rst.append(static_cast<char>('0' + randomInt(2) + 4));
    qsoStation.rst.append(static_cast<char>('0' + randomInt(9) + 1));
    qsoStation.rst.append(static_cast<char>('0' + randomInt(3) + 6));

    topicUsed.fill(false);
    qsoStation.call.clear();
    qsoPartnerReady = true;

    qsoStation.call.append(drawLetter());
    qsoStation.call.append(drawLetter());
    qsoStation.call.append(drawDigit());
    for (int i = 0; i < 3; ++i) qsoStation.call.append(drawLetter());

    qsoStation.name = drawEntry(nameTable);
    qsoStation.qth = drawEntry(townTable);
    qsoStation.rig = drawEntry(rigTable);
    qsoStation.antenna = drawEntry(antennaTable);
    // randomInt starts at 0, so one is added to get temperatures 1..35 and forms 1..5.
    const int temperature = randomInt(highestTemperature) + 1;
    qsoStation.weather = weatherPhrase(randomInt(weatherFormCount) + 1, temperature);
}
