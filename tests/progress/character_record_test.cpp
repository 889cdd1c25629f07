#include "progress/character_record.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "progress/character_view.h"
#include "sending/weak_characters.h"
#include "support/program_fixture.h"

using CharacterRecordTest = ProgramTest;

TEST_F(CharacterRecordTest, WrittenOneExerciseAtATimeAndReadBackWithDamagedLinesSkipped) {
    ExerciseCharacters first;
    addGradedCharacter(first, 'Q', 'Y');
    addGradedCharacter(first, 'Q', 'Y');
    addGradedCharacter(first, 'Q', 'Q');
    addGradedCharacter(first, 'E', noAnswer);
    recordCharacters(ExerciseKind::typedCopy, first);
    ExerciseCharacters drill;
    addGradedCharacter(drill, 'K', 'K', 300);
    addGradedCharacter(drill, 'K', 'K', 500);
    addGradedCharacter(drill, 'K', 'K', 410);
    recordCharacters(ExerciseKind::characterDrill, drill);
    {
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

TEST(CharacterWeights, NormalWithoutARecordAndBoundedAbove) {
    EXPECT_DOUBLE_EQ(characterWeight(0, 0), 1.0);
    EXPECT_DOUBLE_EQ(characterWeight(50, 0), 1.0);
    EXPECT_NEAR(characterWeight(50, 25), 1.0 + 6.0 * 25 / 55, 1e-9);
    EXPECT_GT(characterWeight(50, 25), 2.0);
    EXPECT_DOUBLE_EQ(characterWeight(50, 50), maxCharacterWeight);
    EXPECT_LE(characterWeight(1, 1), 2.0);  // one mistake of a new character counts little
}
