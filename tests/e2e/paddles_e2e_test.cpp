#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_assertions.h"
#include "e2e/e2e_support.h"
#include "support/wav_analysis.h"

namespace {

// The keyer's unit at the standard speed (60 characters a minute).
constexpr int unitMs = 100;
constexpr int samplesPerMs = 48;
constexpr int keyColumn = 40;
constexpr int keyRow = 12;
constexpr int leftButton = 0;
constexpr int rightButton = 2;

using Clock = std::chrono::steady_clock;

// A paddle held over [from, to), in units from the start of the keying.
struct Hold {
    bool dash;
    double from, to;
};

// One paddle hold per element, from the middle of the gap before it to the middle of the
// element, so the keyer finds the paddle down when it decides and never sees a squeeze;
// holds of one paddle that touch become one. Returns the time after the letter's last element.
double tapLetter(const std::string& pattern, double start, std::vector<Hold>& holds) {
    double at = start;
    for (char element : pattern) {
        const bool dash = element == '-';
        const double from = at == start ? at : at - 0.5;
        if (!holds.empty() && holds.back().dash == dash && holds.back().to >= from) {
            holds.back().to = at + 0.5;
        } else {
            holds.push_back({dash, from, at + 0.5});
        }
        at += (dash ? 3 : 1) + 1;
    }
    return at - 1;
}

// "CQ PARIS": C as a dash-first squeeze, let go during its last dot in mode A and during its
// second dash in mode B (whose one element more is the last dot); the rest tapped.
std::vector<Hold> cqParis(bool modeB) {
    const double letGo = modeB ? 7.5 : 10.5;
    std::vector<Hold> holds = {{true, 0, letGo}, {false, 0.2, letGo}};
    double at = 11 + 3;  // C ends after 11 units; a letter pause of 3
    at = tapLetter("--.-", at, holds) + 7;
    for (const char* letter : {".--.", ".-", ".-.", "..", "..."})
        at = tapLetter(letter, at, holds) + 3;
    return holds;
}

void keyHolds(Terminal& t, const std::vector<Hold>& holds) {
    struct Edge {
        double at;
        bool press;
        int button;
    };
    std::vector<Edge> edges;
    for (const Hold& h : holds) {
        const int button = h.dash ? rightButton : leftButton;
        edges.push_back({h.from, true, button});
        edges.push_back({h.to, false, button});
    }
    std::stable_sort(edges.begin(), edges.end(),
                     [](const Edge& a, const Edge& b) { return a.at < b.at; });
    const Clock::time_point start = Clock::now();
    for (const Edge& e : edges) {
        std::this_thread::sleep_until(start +
                                      std::chrono::microseconds(std::lround(e.at * unitMs * 1000)));
        if (e.press) {
            t.mousePress(keyColumn, keyRow, e.button);
        } else {
            t.mouseRelease(keyColumn, keyRow, e.button);
        }
    }
}

const char* const cqParisMorse =
    "-.-."
    "--.-"
    ".--."
    ".-"
    ".-."
    ".."
    "...";
// The recording's timeline is rendered by the sample loop. A loop held up past the paced
// sink's lead (a machine busy with other work) leaves a short silence inside a tone, as a
// sound card's underrun would: marks closer than half a unit are one element, and the typical
// element, not every one, is held to the keyer's length.
constexpr double typicalErrorMs = 2;

struct Heard {
    std::string morse;
    std::vector<double> errorsMs;  // |length - 1 or 3 units|
};

Heard hear(const std::vector<Mark>& marks) {
    std::vector<std::pair<double, double>> elements;  // ms
    for (const Mark& m : marks) {
        const double start = m.start / samplesPerMs, end = m.end / samplesPerMs;
        if (!elements.empty() && start - elements.back().second < unitMs / 2.0) {
            elements.back().second = end;
        } else {
            elements.push_back({start, end});
        }
    }
    Heard h;
    for (const auto& [start, end] : elements) {
        const bool dash = end - start > 2 * unitMs;
        h.morse += dash ? '-' : '.';
        h.errorsMs.push_back(std::abs(end - start - (dash ? 3 : 1) * unitMs));
    }
    return h;
}

}  // namespace

TEST(PaddlesEndToEnd, TheMousePaddlesKeyCqParisInModeAAndModeB) {
    Terminal t;
    t.start();
    ASSERT_TRUE(reachKeyerMenu(t)) << t.screenText();
    // The first mouse report starts the harness's control client, which takes a while to
    // attach: done before the keying, so that every report of the keying comes on time.
    t.mouseRelease(keyColumn, keyRow, leftButton);
    sleepMs(1500);
    for (bool modeB : {false, true}) {
        SCOPED_TRACE(modeB ? "iambic B" : "iambic A");
        t.key("9");  // straight -> iambic A -> iambic B
        const std::string mode = modeB ? "iambic B" : "iambic A";
        ASSERT_TRUE(shows(t, "9. Key type               : " + mode));
        t.key("B");
        ASSERT_TRUE(t.waitForGone("DECODE THE KEYER")) << t.screenText();
        EXPECT_TRUE(shows(t, "VERSION 3.60E Paddles " + mode + ", 12 WPM"));
        keyHolds(t, cqParis(modeB));
        ASSERT_TRUE(shows(t, "CQ PARIS", std::chrono::seconds(5)));
        EXPECT_EQ(t.screen()[1].substr(0, 8), "CQ PARIS");
        t.key("x");
        // The keyer's even elements make a fist report of exact lengths.
        ASSERT_TRUE(shows(t, "FIST REPORT"));
        const std::string report = t.screenText();
        const std::size_t dash = report.find("Dash: ");
        ASSERT_NE(dash, std::string::npos) << report;
        EXPECT_NEAR(std::strtod(report.c_str() + dash + 6, nullptr), 3.0, 0.05) << report;
        t.key("x");
        ASSERT_TRUE(shows(t, "DECODE THE KEYER"));
    }

    // The side tone is the keyer's elements: 1 and 3 units, the same elements twice.
    WavAudio audio;
    ASSERT_TRUE(readWav(t.wavPath(), audio));
    const std::vector<Mark> marks = findMarks(audio);
    for (const Mark& m : marks) EXPECT_NEAR(m.frequencyHz, 800, 2.0);
    Heard heard = hear(marks);
    EXPECT_EQ(heard.morse, std::string(cqParisMorse) + cqParisMorse);
    ASSERT_FALSE(heard.errorsMs.empty());
    std::sort(heard.errorsMs.begin(), heard.errorsMs.end());
    EXPECT_LE(heard.errorsMs[heard.errorsMs.size() / 2], typicalErrorMs);

    t.key("Escape");
    ASSERT_TRUE(shows(t, "4. Send with keyer"));
}
