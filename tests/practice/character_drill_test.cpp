#include "practice/character_drill.h"

#include <gtest/gtest.h>

#include <string>

#include "base/exercise_settings.h"
#include "platform/keyboard.h"
#include "progress/character_record.h"
#include "progress/history.h"
#include "support/sending_support.h"
#include "support/whole_file.h"

namespace {}  // namespace

using CharacterDrillTest = PracticeTest;

// One E from lesson 1 at a time: the reaction runs from the end of its dot to the key, to the
// millisecond of the machine's clock; an unanswered E is shown, sent again and counted missed.
TEST_F(CharacterDrillTest, ReactionTimeFromTheEndOfTheLastElement) {
    lessonTable[1] = "E";
    currentLesson = 1;
    exerciseSettings.drillPool = 1;
    exerciseSettings.drillTimeLimitS = 3;
    const int unit = settings.dotUnit;
    const std::int64_t pause = 300 + 4 * unit;  // a word gap at letter space 3
    const std::int64_t firstEnd = m.nowMs() + pause + dotToneMs();
    const std::int64_t secondEnd = firstEnd + 347 + pause + dotToneMs();
    m.typeKeys("e", firstEnd + 347);
    m.pressKey(keyEsc, secondEnd + 3500);
    m.typeKeys("x", secondEnd + 60'000);
    const int before = settings.practiceSeconds;
    run(characterDrill);

    std::int64_t firstToneOff = -1;
    for (std::size_t i = 1; i < m.tones().size(); ++i)
        if (m.tones()[i - 1].hz == settings.toneHz && firstToneOff < 0)
            firstToneOff = m.tones()[i].timeMs;
    EXPECT_EQ(firstToneOff, firstEnd);
    EXPECT_TRUE(screenContains("It was E, no answer")) << screenDump();
    EXPECT_TRUE(screenContains("Answers 2, right 1 (50.0 %), median reaction 347 ms"))
        << screenDump();
    EXPECT_GT(settings.practiceSeconds, before);

    const std::string record = readWholeFile(characterRecordFileName);
    EXPECT_NE(record.find("\tcharacter drill\tE\t2\t1\t\t347\n"), std::string::npos) << record;
    const std::string history = readWholeFile(historyFileName);
    EXPECT_NE(history.find("\tcharacter drill\tlesson 1\t75\t15\t2\t"), std::string::npos)
        << history;
    EXPECT_NE(history.find("\t1\tE\n"), std::string::npos) << history;
}
