// Whole contacts through the keyer: a scripted hand key on COM1 keys the student's
// transmissions, the decoder hands them to the partner station after five seconds of
// silence, and the replies sound on the tone timeline and appear on the screen.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "base/exercise_settings.h"
#include "base/program_state.h"
#include "base/settings.h"
#include "keyer/keyer_menu.h"
#include "morse/morse_table.h"
#include "platform/keyboard.h"
#include "qso/reply_texts.h"
#include "support/emulated_uart.h"
#include "support/program_fixture.h"

namespace {

constexpr std::int64_t replySilenceMs = 5000;
constexpr std::int64_t studentPauseMs = 1000;    // after a reply, before keying again
constexpr std::int64_t afterClosingMs = 600000;  // well after the last reply has been keyed
constexpr int firstReplyRow = 13;                // the reply is shown from this work row down

const std::string esc(1, static_cast<char>(keyEsc));

// The Morse the lines sound as, written as keyedMorse writes a timeline.
std::string morseOf(const std::vector<std::string>& lines) {
    std::string morse;
    bool wordEnded = false;
    for (const std::string& line : lines) {
        for (char c : line) {
            if (c == ' ') {
                wordEnded = true;
                continue;
            }
            if (!morse.empty()) morse += wordEnded ? " / " : " ";
            wordEnded = false;
            morse += lookupCode(std::toupper(static_cast<unsigned char>(c)));
        }
        wordEnded = true;
    }
    return morse;
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

struct Transmission {
    const char* keyed;  // words separated by single spaces
    std::vector<Alternatives> reply;
    bool endsContact = false;
    bool newRun = false;  // "B" in the keyer menu first
};

}  // namespace

class QsoDialogueTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        settings.keyerPort = 1;
        bus.key.keyerPort = 1;
        m.timeLimitMs = 4LL * 3600 * 1000;
        exerciseSettings.fistReport = 0;  // each run ends at the keyer menu
    }

    // Keys the text from the given time; returns the time of the last release.
    std::int64_t keyText(std::string_view text, std::int64_t fromMs) {
        return bus.key.keyText(text, fromMs).lastReleaseMs;
    }

    // Plays the script: each transmission is keyed once the reply to the one before has been
    // keyed; the run ends with a key after the last reply (or by the station's closing), and
    // Esc leaves the keyer menu.
    void playContacts(const std::vector<Transmission>& script) {
        std::size_t next = 0;
        bool sending = false;
        std::int64_t lastRelease = 0;
        std::int64_t menuCheckAt = -1;
        std::int64_t clearTonesAt = -1;  // once the student's side tone is over
        StationText station;
        std::vector<std::string> shown;
        std::string context;

        auto keyNext = [&](std::int64_t fromMs) {
            const Transmission& t = script[next];
            if (t.newRun) {
                m.typeKeys("b", fromMs);
                menuCheckAt = fromMs;
                fromMs += 2 * studentPauseMs;
            }
            lastRelease = keyText(t.keyed, fromMs);
            clearTonesAt = lastRelease + handElementGapMs;
        };
        auto replyStarts = [&](std::int64_t now) {
            const Transmission& t = script[next];
            context = std::string("reply to \"") + t.keyed + "\"";
            EXPECT_EQ(receivedText.str(), std::string(t.keyed) + " ") << context;
            EXPECT_GT(now - lastRelease, replySilenceMs) << context;
            if (next == 0 || t.newRun) {
                EXPECT_NE(qsoStation.call.str(), station.c) << "a new station for a new run";
                station = currentStation();
            }
            EXPECT_EQ(keyerStop, t.endsContact) << context;
            // After the closing the run ends at once; the student comes back to the menu.
            if (keyerStop && next + 1 < script.size()) {
                ++next;
                keyNext(now + afterClosingMs);
                --next;
            } else if (keyerStop) {
                m.typeKeys(esc, now + afterClosingMs);
            }
        };
        auto replyEnded = [&](std::int64_t now) {
            EXPECT_TRUE(bufferHolds(script[next].reply, station)) << context;
            std::vector<std::string> lines;
            for (int line = 1; line <= textBufferLines; ++line) {
                if (!textBuffer[line].empty()) lines.push_back(textBuffer[line].str());
            }
            EXPECT_EQ(keyedMorse(settings.dotUnit), morseOf(lines)) << context;
            for (std::size_t k = 0; k < lines.size(); ++k) {
                EXPECT_EQ(shown[k], trimRight(upper(lines[k]))) << context << ", line " << k + 1;
            }
            const bool ended = script[next].endsContact;
            ++next;
            if (ended) return;  // the next transmission is already scripted
            if (next < script.size()) {
                keyNext(now + studentPauseMs);
            } else {
                m.typeKeys("q", now + studentPauseMs);
                m.typeKeys(esc, now + 2 * studentPauseMs);
            }
        };

        m.onTimeAdvanced = [&](std::int64_t now) {
            if (clearTonesAt >= 0 && now >= clearTonesAt) {
                m.clearTones();
                clearTonesAt = -1;
            }
            if (menuCheckAt >= 0 && now >= menuCheckAt) {
                EXPECT_TRUE(screenContains("DECODE THE KEYER")) << "menu before run " << next;
                menuCheckAt = -1;
            }
            if (qsoSending) {
                if (!sending) replyStarts(now);
                sending = true;
                shown.clear();
                for (int row = firstReplyRow; row <= 23; ++row) shown.push_back(workText(row));
            } else if (sending) {
                sending = false;
                replyEnded(now);
            }
        };
        m.typeKeys("8b");  // QSO with the computer on, begin
        keyNext(1000);
        runKeyerMenu();
        m.onTimeAdvanced = nullptr;
        EXPECT_EQ(next, script.size()) << "replies heard";
        EXPECT_TRUE(screenContains("DECODE THE KEYER"));
        EXPECT_FALSE(m.keysPending());
    }

    EmulatedPortBus bus{m};
};

TEST_F(QsoDialogueTest, AWholeContactThenANewOneWithANewStation) {
    const Alternatives openTopics = questionsExcept(topicName, topicQth);
    playContacts({
        {"CQ DE DL1ABC K", {answer}},
        {"NAME QTH", {withEquals(nameReply), qthReply, empty, signOff}},
        {"OK", {openTopics, signOff}},
        {"OK", {openTopics, signOff}},
        {"OK", {openTopics, signOff}},
        {"OK", {openTopics, signOff}},
        {"OK", {closing, signOff}},
        {"73", {{"73 and gl"}, signOff}, true},
        {"DE DK2XY K", {answer}, false, true},
    });
    EXPECT_EQ(studentCall.str(), "DK2XY");
}
