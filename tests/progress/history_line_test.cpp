#include "progress/history_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Names and missed characters may hold any byte; the line keeps to printable text, so that
// neither a spreadsheet nor a terminal showing it meets a control character.
TEST(HistoryLine, FieldsKeepToPrintableCharacters) {
    HistoryEntry entry;
    entry.time = {2026, 12, 22, 21, 5, 0};
    entry.kind = ExerciseKind::verifiedCopy;
    entry.detail =
        "a\x07"
        "b\x7f"
        "c\xc2\x85"
        "d\r.COD";
    entry.characters = 4;
    entry.errors = 2;
    entry.missed =
        "\x1b[2J\xc2\x9b"
        "Ä";
    const std::string line = historyLine(entry);
    EXPECT_EQ(line.substr(line.find('\t') + 1),
              "verified copy\ta b c d .COD\t\t\t4\t0\t2\t [2J Ä\n");
}

}  // namespace
