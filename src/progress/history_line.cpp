/*
 * Converts history entries to tab-separated lines and back, and supplies the field splitter and
 * time format. Writing replaces control characters in the free text, so a tab or line end in a
 * detail cannot shift the columns. Reading splits a line into exactly nine fields and then checks
 * each of the time, kind and number fields. The kind names serve both directions from one table,
 * so changing a name there makes lines already written with the old one unreadable.
 */
#include "progress/history_line.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>

#include "platform/models/cp437.h"

namespace {

struct KindName {
    ExerciseKind kind;
    std::string_view name;
};

// The words of the exercise column.
constexpr KindName kindNames[] = {
    {ExerciseKind::lesson, "lesson"},
    {ExerciseKind::randomGroups, "random groups"},
    {ExerciseKind::lettersOfChoice, "letters of your choice"},
    {ExerciseKind::keyboardSending, "keyboard sending"},
    {ExerciseKind::textFile, "text file"},
    {ExerciseKind::codedText, "coded text"},
    {ExerciseKind::verifiedCopy, "verified copy"},
    {ExerciseKind::keyerRun, "keyer run"},
    {ExerciseKind::keyerTiming, "KA..AR timing"},
    {ExerciseKind::qsoContact, "QSO contact"},
    {ExerciseKind::parisTest, "PARIS test"},
    {ExerciseKind::typedCopy, "typed copy"},
    {ExerciseKind::characterDrill, "character drill"},
    {ExerciseKind::sendDrill, "send drill"},
};

constexpr std::size_t fieldCount = 9;
constexpr char separator = '\t';
constexpr int firstYear = 1970, lastYear = 2199;  // other years are a damaged line

// A C1 control character in UTF-8: U+0080..U+009F.
bool isC1Control(std::string_view utf8, std::size_t i) {
    // U+0085 is the bytes C2 85 and matches; U+00A9 is C2 A9 and does not. In valid UTF-8 the
    // second byte is at least 0x80, so only the upper bound is tested.
    return static_cast<unsigned char>(utf8[i]) == 0xC2 && i + 1 < utf8.size() &&
           static_cast<unsigned char>(utf8[i + 1]) < 0xA0;
}

// The counterpart of parseNumber, which reads an empty field back as -1.
std::string numberOrEmpty(int n) {
    return n < 0 ? std::string() : std::to_string(n);
}

// Takes digits only, so signs and spaces fail. On failure value may hold the digits read so far.
bool digitsAt(std::string_view text, std::size_t at, std::size_t count, int& value) {
    if (at + count > text.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// The length is checked for each mark, so a short text fails instead of being read past its end.
bool charsAre(std::string_view text, std::initializer_list<std::pair<std::size_t, char>> marks) {
    for (const auto& [at, c] : marks)
        if (at >= text.size() || text[at] != c) return false;
    return true;
}

bool parseNumber(std::string_view field, int& value) {
    if (field.empty()) {
        value = -1;
        return true;
    }
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // A number followed by other text, one too large for an int and a written "-1" are refused;
    // unknown is expressed by the empty field alone.
    return error == std::errc{} && end == field.data() + field.size() && value >= 0;
}

}  // namespace

// A field never holds the separator, a line end or anything else a terminal would act on:
// control characters become spaces.
std::string historyFieldText(std::string_view utf8) {
    std::string field;
    field.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (isC1Control(utf8, i)) {
            // Skips the second byte as well, so the two-byte control becomes one space and no
            // stray continuation byte is left behind. Other multi-byte characters are copied byte
            // by byte, as their bytes are all 0x80 or above.
            ++i;
            field += ' ';
        } else {
            field += byte < ' ' || byte == 0x7F ? ' ' : utf8[i];
        }
    }
    return field;
}

std::string_view historyKindName(ExerciseKind kind) {
    for (const KindName& k : kindNames)
        if (k.kind == kind) return k.name;
    // ExerciseKind::none has no entry and gives an empty name, which parseHistoryKind does not
    // accept on reading.
    return {};
}

bool parseHistoryKind(std::string_view field, ExerciseKind& kind) {
    for (const KindName& k : kindNames) {
        if (k.name == field) {
            kind = k.kind;
            return true;
        }
    }
    return false;
}

const std::string_view historyHeader =
    "time\texercise\tdetail\tcpm\twpm\tcharacters\tseconds\terrors\tmissed\n";

std::string historyTimeText(const CalendarTime& t) {
    // The sign is printed separately, so the division must work on the positive offset: -90
    // minutes becomes "-01:30".
    const int offset = t.utcOffsetMinutes < 0 ? -t.utcOffsetMinutes : t.utcOffsetMinutes;
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.year, t.month,
                  t.day, t.hours, t.minutes, t.seconds, t.utcOffsetMinutes < 0 ? '-' : '+',
                  offset / 60, offset % 60);
    return text;
}

std::string historyLine(const HistoryEntry& e) {
    std::string line = historyTimeText(e.time);
    for (const std::string& field :
         {std::string(historyKindName(e.kind)), historyFieldText(e.detail), numberOrEmpty(e.cpm),
          numberOrEmpty(e.wpm), numberOrEmpty(e.characters), numberOrEmpty(e.seconds),
          numberOrEmpty(e.errors), historyFieldText(e.missed)}) {
        line += separator;
        line += field;
    }
    line += '\n';
    return line;
}

bool isHistoryHeader(std::string_view line) {
    // The header constant ends in a line end, while the line compared comes without one.
    return line == historyHeader.substr(0, historyHeader.size() - 1);
}

bool parseHistoryTime(std::string_view text, CalendarTime& t) {
    if (!charsAre(text, {{4, '-'}, {7, '-'}, {10, 'T'}, {13, ':'}, {16, ':'}})) return false;
    if (!digitsAt(text, 0, 4, t.year) || !digitsAt(text, 5, 2, t.month) ||
        !digitsAt(text, 8, 2, t.day) || !digitsAt(text, 11, 2, t.hours) ||
        !digitsAt(text, 14, 2, t.minutes) || !digitsAt(text, 17, 2, t.seconds))
        return false;
    // The seconds check above has proved that at least 19 characters exist, so this substr cannot
    // throw; a text that stops there gives an empty zone.
    const std::string_view zone = text.substr(19);
    int zoneHours = 0, zoneMinutes = 0;
    if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':' &&
        digitsAt(zone, 1, 2, zoneHours) && digitsAt(zone, 4, 2, zoneMinutes)) {
        // "-01:30" gives -(1 * 60 + 30) = -90. With "Z" or no zone the offset in t is left as it
        // was.
        t.utcOffsetMinutes = (zone[0] == '-' ? -1 : 1) * (zoneHours * 60 + zoneMinutes);
    } else if (!zone.empty() && zone != "Z") {
        return false;
    }
    const std::chrono::year_month_day date{std::chrono::year(t.year),
                                           std::chrono::month(static_cast<unsigned>(t.month)),
                                           std::chrono::day(static_cast<unsigned>(t.day))};
    // The calendar check refuses dates such as February 30. A second of 60 is allowed, as a leap
    // second has it.
    return date.ok() && t.year >= firstYear && t.year <= lastYear && t.hours < 24 &&
           t.minutes < 60 && t.seconds < 61;
}

bool splitHistoryFields(std::string_view line, std::span<std::string_view> fields) {
    std::size_t count = 0;
    for (std::size_t start = 0;;) {
        // Tested before the field is stored, so a line with too many separators cannot write past
        // the span.
        if (count == fields.size()) return false;
        const std::size_t end = line.find(separator, start);
        // Empty fields count too: "a\t\tb" gives three, and a separator at the end of the line
        // adds an empty last one.
        fields[count++] = line.substr(start, end == std::string_view::npos ? end : end - start);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return count == fields.size();
}

bool parseHistoryLine(std::string_view line, HistoryEntry& entry) {
    std::array<std::string_view, fieldCount> fields;
    if (!splitHistoryFields(line, fields)) return false;
    // A line written elsewhere may hold anything; what is read back is fit to be shown.
    entry.detail = printableUtf8(fields[2]);
    entry.missed = printableUtf8(fields[8]);
    return parseHistoryTime(fields[0], entry.time) && parseHistoryKind(fields[1], entry.kind) &&
           parseNumber(fields[3], entry.cpm) && parseNumber(fields[4], entry.wpm) &&
           parseNumber(fields[5], entry.characters) && parseNumber(fields[6], entry.seconds) &&
           parseNumber(fields[7], entry.errors);
}

bool isCopyExercise(ExerciseKind kind) {
    switch (kind) {
        case ExerciseKind::lesson:
        case ExerciseKind::randomGroups:
        case ExerciseKind::lettersOfChoice:
        case ExerciseKind::textFile:
        case ExerciseKind::codedText:
        case ExerciseKind::typedCopy:
            return true;
        default:
            return false;
    }
}
