// The send drill on the test machine: the student listens to each word (read back here from
// the program's tone timeline, as a student hears it) and keys it on COM1; two right, one
// wrong and repeated, then Esc.
#include "keyer/send_drill.h"

#include <fstream>
#include <iterator>

#include "base/exercise_settings.h"
#include "base/program_state.h"
#include "base/settings.h"
#include "keyer/keyer_screen.h"
#include "morse/keying.h"
#include "morse/morse_table.h"
#include "platform/keyboard.h"
#include "progress/history.h"
#include "support/emulated_uart.h"
#include "support/program_fixture.h"

namespace {

const std::string esc(1, static_cast<char>(keyEsc));

// The characters the program's own tones spelled from the event `from` on, at the dot unit.
std::string heardText(const std::vector<ToneEvent>& tones, std::size_t from, int dotMs) {
    std::string text, code;
    for (std::size_t i = from; i + 1 < tones.size(); ++i) {
        const std::int64_t length = tones[i + 1].timeMs - tones[i].timeMs;
        const bool audible = tones[i].hz > 0 && tones[i].hz != silentToneHz;
        if (audible) {
            code += length <= 2 * dotMs ? '.' : '-';
        } else if (length >= 2 * dotMs && !code.empty()) {
            text += static_cast<char>(decodePattern(code));
            code.clear();
        }
    }
    if (!code.empty()) text += static_cast<char>(decodePattern(code));
    return text;
}

std::string fileText(const char* name) {
    std::ifstream in(name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SendDrillTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        settings.keyerPort = 1;
        bus.key.keyerPort = 1;
        exerciseSettings.fistReport = 0;
        m.timeLimitMs = 10 * 60 * 1000;
        buildMorseTable();
        recomputeDotUnit();
    }
    EmulatedPortBus bus{m};
};

}  // namespace

TEST_F(SendDrillTest, RightWordsGoOnAWrongOneComesAgainAndEscEnds) {
    // What the student keys for the 1st, 2nd, ... word heard: right, right, wrong, right.
    const bool keyRight[] = {true, true, false, true};
    std::vector<std::string> heard;
    bool listening = false;
    std::size_t wordStart = 0;
    m.onTimeAdvanced = [&](std::int64_t now) {
        const std::string turn = workText(10);
        if (turn.find("isten ...") != std::string::npos && !listening) {
            wordStart = m.tones().size() - 1;  // the first element's tone is on already
            listening = true;
        } else if (turn == "Your turn: key it back." && listening) {
            listening = false;
            heard.push_back(heardText(m.tones(), wordStart, settings.dotUnit));
            const std::size_t i = heard.size() - 1;
            if (i < std::size(keyRight))
                bus.key.keyText(keyRight[i] ? heard[i] : "EEE", now + 200);
            else
                m.typeKeys(esc, now + 100);
        }
    };
    const int startSeconds = settings.practiceSeconds;
    runSendDrill();
    ASSERT_EQ(heard.size(), 5u) << screenDump();
    EXPECT_EQ(heard[3], heard[2]) << "the word keyed wrong is sent again";
    EXPECT_NE(heard[4], heard[3]);
    EXPECT_EQ(workText(7).rfind("Words: 4   right: 3   right in a row: 1", 0), 0u) << workText(7);
    EXPECT_GT(settings.practiceSeconds, startSeconds);
    const std::string history = fileText(historyFileName);
    const std::string wrongWord = heard[2];
    EXPECT_NE(history.find("\tsend drill\t3 of 4 words right\t"), std::string::npos) << history;
    EXPECT_NE(history.find("\t" + wrongWord.substr(0, 1)), std::string::npos)
        << "the characters keyed wrong: " << history;
}

TEST(SendDrillGrade, EveryCharacterMustBeRight) {
    const struct {
        const char* word;
        const char* keyed;
        const char* mistakes;
    } cases[] = {
        {"CQ", "CQ", ""}, {"CQ", "CX", "Q"},  {"CQ", "C", "Q"},
        {"CQ", "", "CQ"}, {"CQ", "CQE", "E"}, {"DL1ABC", "DL1ABD", "C"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(drillMistakes(c.word, c.keyed), c.mistakes) << c.word << " / " << c.keyed;
}

TEST_F(SendDrillTest, ThreeWordsWithoutAKeyEndTheDrill) {
    runSendDrill();  // nobody keys
    EXPECT_EQ(workText(7).rfind("Words: 3   right: 0", 0), 0u) << screenDump();
    EXPECT_NE(fileText(historyFileName).find("\tsend drill\t0 of 3 words right\t"),
              std::string::npos);
}

TEST_F(SendDrillTest, EscWhileAWordIsSentEndsTheDrillAfterItsCharacter) {
    m.typeKeys(esc, 300);  // during the first character of the first word
    runSendDrill();
    EXPECT_LT(m.nowMs(), 5000) << "ended without sending the whole word or waiting for an answer";
    EXPECT_EQ(workText(7).rfind("Words: 0", 0), 0u) << screenDump();
    EXPECT_EQ(fileText(historyFileName), "") << "no word graded, no history line";
}
