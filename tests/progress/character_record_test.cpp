/*
 * Follows graded characters from an exercise to the screen. The first test adds answers to an
 * ExerciseCharacters, appends it to the record file with recordCharacters, reads the file back and
 * renders it both as TSV and as a section. The second writes the files by hand and goes through
 * progressView, so that the date filter is tested with known days. The last checks the weight that
 * mistakes give a character, which needs no file.
 */
#include "progress/character_record.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "progress/character_view.h"
#include "progress/progress_view.h"
#include "sending/weak_characters.h"
#include "support/program_fixture.h"

using CharacterRecordTest = ProgramTest;

TEST_F(CharacterRecordTest, WrittenOneExerciseAtATimeAndReadBackWithDamagedLinesSkipped) {
    ExerciseCharacters first;
    // Q is sent three times, answered Y twice and Q once: 1 of 3 right gives 33.3 % and the
    // confusion "Y 2".
    addGradedCharacter(first, 'Q', 'Y');
    addGradedCharacter(first, 'Q', 'Y');
    addGradedCharacter(first, 'Q', 'Q');
    addGradedCharacter(first, 'E', noAnswer);
    recordCharacters(ExerciseKind::typedCopy, first);
    ExerciseCharacters drill;
    // The times 300, 500 and 410 are reported as 410, the middle one; their mean would be about
    // 403.
    addGradedCharacter(drill, 'K', 'K', 300);
    addGradedCharacter(drill, 'K', 'K', 500);
    addGradedCharacter(drill, 'K', 'K', 410);
    recordCharacters(ExerciseKind::characterDrill, drill);
    {
        // The block closes the stream, so the added lines are in the file before it is read.
        std::ofstream damaged(characterRecordFileName, std::ios::app);
        damaged << "2026-01-05T10:00:00+00:00\ttyped copy\tQ\t1\t5\t\t\n"  // more right than sent
                << "not a line at all\n";
    }
    CharacterRecord record;
    ASSERT_EQ(readCharacterRecord(record), LineFileRead::read);
    EXPECT_EQ(record.damaged, 2);
    EXPECT_EQ(characterTsv(record),
              "character\tsent\tright\taccuracy\tconfused_with\treaction_ms\n"
              "E\t1\t0\t0.0\t-\t-\n"
              "K\t3\t3\t100.0\t-\t410\n"
              "Q\t3\t1\t33.3\tY\t-\n");
    const std::string section = characterSection(record, false);
    EXPECT_NE(section.find("  E     1    0.0 %"), std::string::npos) << section;
    EXPECT_NE(section.find("Q     3   33.3 %  Y 2"), std::string::npos) << section;
    EXPECT_NE(section.find("2 damaged lines skipped"), std::string::npos) << section;
}

// --since counts only the graded copies of that day and later, in the section and its TSV.
TEST_F(CharacterRecordTest, SinceTrimsTheCharacters) {
    std::ofstream(characterRecordFileName)
        << characterRecordHeader << "2026-12-14T18:00:00+01:00\ttyped copy\tQ\t4\t0\tYYYY\t\n"
        << "2026-12-22T18:00:00+01:00\ttyped copy\tQ\t2\t2\t\t\n"
        << "2026-12-22T18:00:00+01:00\tcharacter drill\tK\t1\t1\t\t300\n";
    ProgressRequest request;
    request.today = {2026, 12, 23};
    request.sinceSet = true;
    request.since = {2026, 12, 15};
    request.characters = true;
    request.tsv = true;
    EXPECT_EQ(progressView(request).text,
              "character\tsent\tright\taccuracy\tconfused_with\treaction_ms\n"
              "K\t1\t1\t100.0\t-\t300\n"
              "Q\t2\t2\t100.0\t-\t-\n");
    std::ofstream(historyFileName)
        << historyHeader
        << "2026-12-22T18:00:00+01:00\ttyped copy\tcommon words\t60\t12\t3\t9\t0\t\n";
    request.characters = false;
    request.tsv = false;
    // With the 14 December line counted, Q would stand at 2 of 6 instead of 2 of 2.
    const std::string whole = progressView(request).text;
    EXPECT_NE(whole.find("Q     2  100.0 %"), std::string::npos) << whole;
}

TEST(CharacterWeights, NormalWithoutARecordAndBoundedAbove) {
    EXPECT_DOUBLE_EQ(characterWeight(0, 0), 1.0);
    EXPECT_DOUBLE_EQ(characterWeight(50, 0), 1.0);
    // 25 mistakes in 50 give 1 + 150/55, about 3.73. With 5 added to the number sent in the same
    // way, one mistake in one sending gives 1 + 6/6 = 2, the bound checked last.
    EXPECT_NEAR(characterWeight(50, 25), 1.0 + 6.0 * 25 / 55, 1e-9);
    EXPECT_GT(characterWeight(50, 25), 2.0);
    EXPECT_DOUBLE_EQ(characterWeight(50, 50), maxCharacterWeight);
    EXPECT_LE(characterWeight(1, 1), 2.0);  // one mistake of a new character counts little
}
