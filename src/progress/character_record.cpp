/*
 * Keeps a tab-separated file of how each character fared in each exercise and turns it back into
 * figures per character. While an exercise is graded, addGradedCharacter gathers tallies;
 * recordCharacters then appends a line for each tallied character, all with the same time.
 * readCharacterRecord passes the lines to addLine, which touches the record only after every field
 * has been parsed, so a damaged line is counted but adds no partial figures. The functions at the
 * end derive accuracy, confusions, medians and recent misses from the sums.
 */
#include "progress/character_record.h"

#include <array>
#include <charconv>

#include "platform/clock.h"
#include "platform/log.h"
#include "platform/models/cp437.h"
#include "platform/sound.h"
#include "platform/standard_streams.h"
#include "progress/progress_figures.h"

namespace {

constexpr std::size_t fieldCount = 7;
constexpr char separator = '\t';
constexpr std::size_t longestLine = 16384;  // a longer line is damaged
constexpr int longestReactionMs = 600000;   // a larger figure is a damaged line

// Limits the log to one message however many exercises fail to be written; only
// resetCharacterRecord clears it.
bool failureLogged = false;

std::string characterField(unsigned char c) {
    return cp437ToUtf8Glyphs(std::string(1, static_cast<char>(c)));
}

// The order of the fields must match the header and the indexes used in addLine.
std::string recordLine(const std::string& time, ExerciseKind kind, unsigned char c,
                       const CharacterTally& t) {
    return time + separator + std::string(historyKindName(kind)) + separator + characterField(c) +
           separator + std::to_string(t.sent) + separator + std::to_string(t.right) + separator +
           cp437ToUtf8Glyphs(t.takenFor) + separator + t.reactionMs + "\n";
}

// The whole field must be a number: "12x", an empty field, "-3" and a figure too large for long
// long all fail.
bool parseCount(std::string_view field, long long& value) {
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    return error == std::errc{} && end == field.data() + field.size() && value >= 0;
}

// One CP437 character from its UTF-8 field.
bool parseCharacter(std::string_view field, unsigned char& c) {
    const std::optional<std::string> cp437 = utf8ToCp437(field);
    if (!cp437 || cp437->size() != 1) return false;
    c = static_cast<unsigned char>((*cp437)[0]);
    return c > ' ';
}

// Counts equal times together: "420,510,420" becomes 420 twice and 510 once. An empty field is
// valid and means that no times were taken.
bool parseReactions(std::string_view field, std::map<int, long long>& reactions) {
    while (!field.empty()) {
        const std::size_t comma = field.find(',');
        const std::string_view number = field.substr(0, comma);
        long long ms = 0;
        if (!parseCount(number, ms) || ms > longestReactionMs) return false;
        ++reactions[static_cast<int>(ms)];
        if (comma == std::string_view::npos) break;
        field.remove_prefix(comma + 1);
    }
    return true;
}

// Both loops stop at recentOccurrences, so a huge count in a line cannot swell the string.
// Trimming takes the oldest outcomes from the front.
void keepRecent(CharacterFigures& f, long long right, long long wrong) {
    // Within one exercise the order is not kept: its misses go before its right answers.
    for (long long i = 0; i < wrong && i < recentOccurrences; ++i) f.recent.push_back('w');
    for (long long i = 0; i < right && i < recentOccurrences; ++i) f.recent.push_back('r');
    if (f.recent.size() > recentOccurrences) f.recent.erase(0, f.recent.size() - recentOccurrences);
}

bool addLine(CharacterRecord& record, std::string_view line, int since) {
    std::array<std::string_view, fieldCount> fields;
    if (!splitHistoryFields(line, fields)) return false;
    CalendarTime time;
    ExerciseKind kind;
    unsigned char c = 0;
    long long sent = 0, right = 0;
    std::map<int, long long> reactions;
    const std::optional<std::string> takenFor = utf8ToCp437(fields[5]);
    // A miss may have no answer, so takenFor can be shorter than the number of misses but not
    // longer: with 5 sent and 3 right it holds at most two characters.
    if (!parseHistoryTime(fields[0], time) || !parseHistoryKind(fields[1], kind) ||
        !parseCharacter(fields[2], c) || !parseCount(fields[3], sent) ||
        !parseCount(fields[4], right) || right > sent || !takenFor ||
        static_cast<long long>(takenFor->size()) > sent - right ||
        !parseReactions(fields[6], reactions))
        return false;
    // A line before the period is sound, merely not wanted, hence true. Testing this after the
    // parsing means that damaged old lines are still counted as damaged.
    if (dayNumber(time) < since) return true;
    CharacterFigures& f = record.characters[c];
    f.sent += sent;
    f.right += right;
    for (char answer : *takenFor) ++f.takenFor[static_cast<unsigned char>(answer)];
    for (const auto& [ms, n] : reactions) f.reactionMs[ms] += n;
    keepRecent(f, right, sent - right);
    return true;
}

}  // namespace

const std::string_view characterRecordHeader =
    "time\texercise\tcharacter\tsent\tright\ttaken_for\treaction_ms\n";

// No answer counts as sent, but neither as right nor as taken for something else. A negative
// reactionMs means that there is no time to keep. The cast gives characters above 127 a positive
// key even where char is signed.
void addGradedCharacter(ExerciseCharacters& tallies, char sent, char answer, int reactionMs) {
    CharacterTally& t = tallies[static_cast<unsigned char>(sent)];
    ++t.sent;
    if (answer == sent) {
        ++t.right;
    } else if (answer != noAnswer) {
        t.takenFor.push_back(answer);
    }
    if (reactionMs < 0) return;
    if (!t.reactionMs.empty()) t.reactionMs += ',';
    t.reactionMs += std::to_string(reactionMs);
}

void recordCharacters(ExerciseKind kind, const ExerciseCharacters& tallies) {
    // A run rendered flat out has no reaction times worth keeping, as it has no history lines.
    if (tallies.empty() || !soundInRealTime()) return;
    const std::string time = historyTimeText(localTime());
    std::string lines;
    for (const auto& [c, t] : tallies) lines += recordLine(time, kind, c, t);
    const std::string failure = appendToFile(characterRecordFileName, characterRecordHeader, lines);
    if (failure.empty() || failureLogged) return;
    failureLogged = true;
    logLine(std::string("the character record ") + characterRecordFileName +
            " cannot be written (" + failure + ").");
}

void resetCharacterRecord() {
    failureLogged = false;
}

LineFileRead readCharacterRecord(CharacterRecord& record, int since) {
    bool first = true;
    return forEachLine(characterRecordFileName, longestLine, [&](std::string_view line, bool cut) {
        // The line arrives without the newline that ends the header constant. Only the first line
        // can be the header; a copy of it further down counts as damaged.
        const bool header =
            first && line == characterRecordHeader.substr(0, characterRecordHeader.size() - 1);
        first = false;
        if (header || line.empty()) return;
        if (cut || !addLine(record, line, since)) ++record.damaged;
    });
}

double accuracyPercent(const CharacterFigures& f) {
    return f.sent == 0 ? 0.0 : 100.0 * static_cast<double>(f.right) / static_cast<double>(f.sent);
}

// On a tie the answer met first stays, because only a larger count replaces it. Without any
// confusion the result is noAnswer.
unsigned char mostConfusedWith(const CharacterFigures& f) {
    unsigned char best = noAnswer;
    long long most = 0;
    for (const auto& [answer, n] : f.takenFor) {
        if (n > most) {
            most = n;
            best = answer;
        }
    }
    return best;
}

// Relies on the map's ascending order and takes the lower middle value: one 300 and one 400 give
// 300, since 2 * 1 already reaches the total of 2. An empty map gives -1.
int medianOfCounts(const std::map<int, long long>& counts) {
    long long total = 0;
    for (const auto& [value, n] : counts) total += n;
    long long seen = 0;
    for (const auto& [value, n] : counts) {
        seen += n;
        if (2 * seen >= total) return value;
    }
    return -1;
}

int medianReactionMs(const CharacterFigures& f) {
    return medianOfCounts(f.reactionMs);
}

int recentWrong(const CharacterFigures& f) {
    int wrong = 0;
    for (char outcome : f.recent) wrong += outcome == 'w' ? 1 : 0;
    return wrong;
}
