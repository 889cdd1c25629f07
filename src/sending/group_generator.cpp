#include "sending/group_generator.h"

#include <optional>
#include <string>
#include <string_view>

#include "base/program_state.h"
#include "base/screen_frame.h"
#include "base/settings.h"
#include "morse/morse_table.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "sending/weak_characters.h"

namespace {

constexpr int drawnCodes = 154;        // a draw is 1 + random(154)
constexpr int firstDrawableCode = 33;  // and only codes above the space count
constexpr int groupLength = 5;
constexpr int charsPerFiveLine = 60;                     // twelve groups of five
constexpr int shortestGroup = 2, groupLengthSpread = 7;  // random lengths 2..8
constexpr std::size_t lineEndsAfter = 70;                // a line longer than this is complete
constexpr std::size_t lastGroupFrom = 60;  // a line longer than this gets its closing group
constexpr int closedLineLength = 71;       // the closing group fills the line to 71 + space
constexpr int lettersPerLineLimit = 11;
constexpr char avoidedStandIn = '+';
// Rejections after which the draw for one character gives up: a pool that no candidate can
// satisfy (no character with a code, or Zif's line limit used up) then ends the text early.
// A satisfiable pool accepts at least one draw in 59, so it never comes near this.
constexpr int maxRejectedDraws = 5000;

struct Generator {
    int produced = 0;
    std::string line;
    int lineNumber = 1;
    int groupBoundary = 0;
    char groupFirst = 0;
    int digitGroupsInLine = 0;
    int letterGroupsInLine = 0;
    int countersLine = 1;
    int charsInGroup = 0;
    int groupTarget = 0;
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLetter(char c) {
    return c >= 'A' && c <= 'Z';
}
bool contains(std::string_view s, char c) {
    return s.find(c) != std::string_view::npos;
}

char randomCharacter() {
    for (;;) {
        const int c = 1 + randomInt(drawnCodes);
        if (c >= firstDrawableCode && hasMorseCode(c)) return static_cast<char>(c);
    }
}

char randomDigit() {
    return static_cast<char>('0' + randomInt(10));
}

char randomNonDigit() {
    for (;;) {
        const char c = randomCharacter();
        if (!isDigit(c)) return c;
    }
}

// Zif applies only to five-character groups from a pool of digits and non-digits.
bool zifApplies() {
    const std::string_view pool = charPool;
    bool anyDigit = false, allDigits = true;
    for (char c : pool) {
        anyDigit = anyDigit || isDigit(c);
        allDigits = allDigits && isDigit(c);
    }
    return settings.digitGroups && settings.fiveGroups && anyDigit && !allDigits;
}

// Up to primaryStrength draws, ending at the first primary character; or, below zero, up to
// -primaryStrength draws ending at the first one in the pool, primary characters turned
// into the stand-in.
char biasedCandidate(char candidate) {
    const std::string_view primary = primaryChars;
    for (int weight = primaryStrength; weight > 0;) {
        candidate = randomCharacter();
        weight = contains(primary, candidate) ? 0 : weight - 1;
    }
    for (int weight = primaryStrength; weight < 0;) {
        candidate = randomCharacter();
        if (contains(primary, candidate)) candidate = avoidedStandIn;
        weight = contains(charPool, candidate) ? 0 : weight + 1;
    }
    return candidate;
}

// Keeps a five-character group all digits or all non-digits.
char sameTypeAsGroup(const Generator& g, char candidate) {
    if (isDigit(g.groupFirst) && !isDigit(candidate)) return randomDigit();
    if (!isDigit(g.groupFirst) && isDigit(candidate)) return randomNonDigit();
    return candidate;
}

// Counts the group the candidate would open; false when the line has enough of its kind.
bool withinLineLimits(Generator& g, char candidate) {
    if (g.lineNumber > g.countersLine) {
        g.digitGroupsInLine = 0;
        g.letterGroupsInLine = 0;
        g.countersLine = g.lineNumber;
    }
    if (isDigit(candidate)) {
        if (++g.digitGroupsInLine <= settings.digitGroupLimit) return true;
        g.letterGroupsInLine = 0;
        return false;
    }
    if (isLetter(candidate)) return ++g.letterGroupsInLine <= lettersPerLineLimit;
    return true;
}

std::optional<char> chooseCharacter(Generator& g, bool zif) {
    char candidate = biasedCandidate(randomCharacter());
    for (int rejected = 0; rejected <= maxRejectedDraws; ++rejected) {
        const bool opensGroup = g.produced == g.groupBoundary;
        if (zif && g.produced % groupLength != 0) candidate = sameTypeAsGroup(g, candidate);
        bool accepted = contains(charPool, candidate) && weightedCandidateKept(candidate, charPool);
        if (zif && opensGroup) accepted = withinLineLimits(g, candidate) && accepted;
        if (accepted) return candidate;
        candidate = randomCharacter();
    }
    return std::nullopt;
}

void storeLine(const Generator& g) {
    textBuffer[g.lineNumber] = g.line;
}

void startNewLine(Generator& g) {
    ++g.lineNumber;
    g.line.clear();
}

void placeInFiveGroups(Generator& g, char c) {
    if (g.produced % groupLength == 0) {
        g.line.push_back(' ');
        g.groupBoundary = g.produced;
    }
    if (g.produced == g.groupBoundary + 1) g.groupFirst = c;
    storeLine(g);
    if (g.produced % charsPerFiveLine == 0) startNewLine(g);
}

int randomGroupTarget() {
    return shortestGroup + randomInt(groupLengthSpread);
}

void placeInRandomGroups(Generator& g) {
    if (g.produced == 1) {
        g.charsInGroup = 0;
        g.groupTarget = randomGroupTarget();
    }
    if (++g.charsInGroup == g.groupTarget) {
        g.line.push_back(' ');
        g.groupBoundary = g.produced;
        g.groupTarget = randomGroupTarget();
        g.charsInGroup = 0;
    }
    storeLine(g);
    if (g.charsInGroup != 0) return;
    if (g.line.size() > lineEndsAfter) startNewLine(g);
    if (g.line.size() > lastGroupFrom)
        g.groupTarget = closedLineLength - static_cast<int>(g.line.size());
}

}  // namespace

void generateGroups() {
    clearMouseClicks();  // a click made before the exercise does not cut it short
    randomize();
    loadCharacterWeights();
    const bool zif = zifApplies();
    Generator g;
    while (g.produced < settings.groupCharCount && g.lineNumber <= textBufferLines) {
        const std::optional<char> c = chooseCharacter(g, zif);
        if (!c) break;
        ++g.produced;
        g.line.push_back(*c);
        if (settings.fiveGroups) {
            placeInFiveGroups(g, *c);
        } else {
            placeInRandomGroups(g);
        }
        mouseClickAsEsc();
        if (lastKey == keyEsc) break;
    }
}
