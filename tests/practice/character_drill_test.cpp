#include "practice/character_drill.h"

#include <gtest/gtest.h>

#include <string>

#include "base/exercise_settings.h"
#include "morse/morse_table.h"
#include "platform/keyboard.h"
#include "progress/character_record.h"
#include "progress/history.h"
#include "support/sending_support.h"
#include "support/whole_file.h"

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

// A student who knows every character: each is answered right as soon as it has sounded (told
// by its elements on the tone timeline). After 50 answers, all right, the Koch order brings
// its third character.
TEST_F(CharacterDrillTest, KochOrderGrowsWhenNinetyPercentOfTheLastFiftyAreRight) {
    exerciseSettings.drillPool = 0;
    exerciseSettings.drillKochCharacters = 2;
    const int unit = settings.dotUnit;
    std::size_t heard = 0;  // tone events already answered
    int answers = 0;
    m.onTimeAdvanced = [&](std::int64_t now) {
        const std::vector<ToneEvent>& tones = m.tones();
        if (tones.size() <= heard || tones.back().hz == settings.toneHz) return;
        if (now - tones.back().timeMs < 2 * unit) return;  // the character may go on
        std::string pattern;
        for (std::size_t i = heard; i + 1 < tones.size(); ++i)
            if (tones[i].hz == settings.toneHz)
                pattern += tones[i + 1].timeMs - tones[i].timeMs >= 2 * unit ? '-' : '.';
        heard = tones.size();
        if (pattern.empty()) return;
        if (++answers > 50) {
            m.pressKey(keyEsc, now);
            m.typeKeys("x", now + 1000);
        } else {
            m.typeKeys(std::string(1, static_cast<char>(decodePattern(pattern))), now);
        }
    };
    run(characterDrill);
    EXPECT_EQ(exerciseSettings.drillKochCharacters, 3);
    EXPECT_TRUE(screenContains("New character: U  ..-")) << screenDump();
    EXPECT_TRUE(screenContains("Characters: K M U")) << screenDump();
    EXPECT_TRUE(screenContains("Answers 50, right 50 (100.0 %)")) << screenDump();
}
