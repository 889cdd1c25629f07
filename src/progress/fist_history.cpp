/*
 * Writes the figures of a keyer run as one tab-separated line and reads such a line back.
 * Recording stamps the entry, formats it and appends it to the file; parsing splits the line with
 * the practice history's own splitter and time parser. The header, the formatter and the parser
 * must agree on the order of the nine fields.
 */
#include "progress/fist_history.h"

#include <array>
#include <charconv>

#include "base/setting_text.h"
#include "platform/clock.h"
#include "platform/line_file.h"
#include "platform/log.h"
#include "platform/standard_streams.h"
#include "progress/history.h"

const std::string_view fistHistoryHeader =
    "time\twpm\tdot_ms\tdash_ratio\telement_gap\tletter_gap\tword_gap\tdash_cv\tdot_cv\n";

namespace {

constexpr char separator = '\t';
constexpr std::size_t fieldCount = 9;
bool failureSaid = false;

// The number must fill the whole field: "12x", an empty field and a negative value are all
// refused.
bool parseDecimal(std::string_view field, double& value) {
    if (field.empty()) return false;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    return error == std::errc{} && end == field.data() + field.size() && value >= 0;
}

}  // namespace

std::string fistHistoryLine(const FistHistoryEntry& e) {
    std::string line = historyTimeText(e.time);
    for (const std::string& field :
         {std::to_string(e.wpm), decimals(e.dotMs, 0), decimals(e.dashRatio, 2),
          decimals(e.elementGap, 2), decimals(e.letterGap, 2), decimals(e.wordGap, 2),
          decimals(e.dashCv, 1), decimals(e.dotCv, 1)}) {
        line += separator;
        line += field;
    }
    line += '\n';
    return line;
}

bool parseFistHistoryLine(std::string_view line, FistHistoryEntry& e) {
    std::array<std::string_view, fieldCount> fields;
    if (!splitHistoryFields(line, fields)) return false;
    double wpm = 0;
    // The comma expression stores the speed in the middle of the chain and yields true so that
    // parsing goes on; a fraction is cut off, 18.7 becoming 18. After a false result the entry may
    // be partly filled.
    return parseHistoryTime(fields[0], e.time) && parseDecimal(fields[1], wpm) &&
           (e.wpm = int(wpm), true) && parseDecimal(fields[2], e.dotMs) &&
           parseDecimal(fields[3], e.dashRatio) && parseDecimal(fields[4], e.elementGap) &&
           parseDecimal(fields[5], e.letterGap) && parseDecimal(fields[6], e.wordGap) &&
           parseDecimal(fields[7], e.dashCv) && parseDecimal(fields[8], e.dotCv);
}

void recordFistHistory(FistHistoryEntry entry) {
    // The entry is a copy, so the time stamp does not reach the caller's figures.
    entry.time = localTime();
    const std::string failure =
        appendToFile(fistHistoryFileName, fistHistoryHeader, fistHistoryLine(entry));
    if (failure.empty() || failureSaid) return;
    failureSaid = true;
    logLine(std::string("the fist history ") + fistHistoryFileName + " cannot be written (" +
            failure + ").");
}

void resetFistHistory() {
    failureSaid = false;
}
