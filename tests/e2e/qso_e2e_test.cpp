// A contact with the computer, keyed with the left mouse button as the hand key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "e2e/e2e_assertions.h"
#include "e2e/e2e_support.h"
#include "support/wav_analysis.h"

namespace {

// Well inside the default keyer windows: dot up to 11 hundredths, dash 12 to 32, a pause of
// more than 18 ends a character and a further 33 a word.
constexpr int dotMs = 60, dashMs = 220, elementGapMs = 70, letterGapMs = 320, wordGapMs = 800;

void keyWithMouse(Terminal& t, const std::string& text) {
    const std::string morse = textToMorse(text);
    for (std::size_t i = 0; i < morse.size(); ++i) {
        const char e = morse[i];
        if (e == '.' || e == '-') {
            t.mousePress(40, 12);
            sleepMs(e == '.' ? dotMs : dashMs);
            t.mouseRelease(40, 12);
            sleepMs(elementGapMs);
        } else if (e == '/') {
            sleepMs(wordGapMs);
        } else if (e == ' ' && i + 1 < morse.size() && morse[i + 1] != '/') {
            sleepMs(letterGapMs);
        }
    }
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

bool waitForLower(Terminal& t, const std::string& text, int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
        if (lower(t.screenText()).find(text) != std::string::npos) return true;
        sleepMs(100);
    }
    return false;
}

}  // namespace

TEST(QsoE2e, MouseKeyedCallGetsAnAnswerAndSeventyThreeEndsTheContact) {
    Terminal t;
    StoredSettings stored;
    stored.speedCpm = 200;  // the partner answers at this speed
    ASSERT_TRUE(startAtMainMenu(t, stored)) << t.screenText();
    t.key("0");
    ASSERT_TRUE(shows(t, "4. Send with keyer"));
    t.key("4");
    ASSERT_TRUE(shows(t, "DECODE THE KEYER"));
    t.key("8");
    t.key("b");
    sleepMs(1500);

    keyWithMouse(t, "CQ DE DL1ABC K");
    ASSERT_TRUE(waitForLower(t, "pse k", 60)) << t.screenText();
    const std::string answered = t.screenText();
    EXPECT_NE(answered.find("CQ DE DL1ABC K"), std::string::npos) << answered;
    EXPECT_NE(answered.find("DL1ABC", answered.find("CQ DE DL1ABC K") + 14), std::string::npos)
        << "the answer names the student's call\n"
        << answered;

    sleepMs(1000);
    keyWithMouse(t, "73");
    // The partner closed the contact: the fist report of the keying, then the keyer menu.
    ASSERT_TRUE(shows(t, "FIST REPORT", std::chrono::seconds(60)));
    t.key("Enter");
    ASSERT_TRUE(shows(t, "DECODE THE KEYER", std::chrono::seconds(10)));

    WavAudio audio;
    ASSERT_TRUE(readWav(t.wavPath(), audio));
    const std::string heard = morseToText(marksToMorse(findMarks(audio)));
    EXPECT_NE(heard.find("DL1ABC"), std::string::npos)
        << heard;  // the partner calls the student back

    EXPECT_TRUE(leaveFromKeyerMenu(t)) << t.screenText();
}
