/*
 * Turns each pattern place into one random character, so the pattern alone fixes a callsign's
 * length.
 */
#include "sending/callsigns.h"

#include "platform/random.h"

namespace {

constexpr int letterCount = 26, digitCount = 10;

char drawPatternCharacter(char kind) {
    if (kind == 'D') return static_cast<char>('0' + randomInt(digitCount));
    // Any kind but 'D' ends here as a letter.
    return static_cast<char>('A' + randomInt(letterCount));
}

}  // namespace

std::string makeCallsign() {
    std::string call;
    for (char kind : callsignPattern) call.push_back(drawPatternCharacter(kind));
    return call;
}
