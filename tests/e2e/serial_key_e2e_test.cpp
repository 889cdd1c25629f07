// The hand key on a serial line with modem lines, as a user with a key on COM1 meets it: a
// pseudo-terminal with a stand-in driver for its modem lines (support/modem_line.h). The
// program raises DTR and reads the key on DSR; where the driver can wait for the lines the key
// at rest is left to that wait, where it cannot or misses the changes the key is sampled and
// the log says so once.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <string>
#include <vector>

#include "e2e/e2e_assertions.h"
#include "e2e/e2e_support.h"
#include "support/modem_line.h"

namespace {

// Well inside the default windows (dot up to 11, dash 12..32 hundredths, letter end after 18).
constexpr int dotMs = 60;
constexpr int dashMs = 200;
constexpr int elementGapMs = 60;
constexpr int letterPauseMs = 400;

const char* const parisMorse[] = {".--.", ".-", ".-.", "..", "..."};

void keyOnDsr(ModemLine& line, const std::string& pattern) {
    for (char element : pattern) {
        line.setInputs(TIOCM_DSR);
        sleepMs(element == '-' ? dashMs : dotMs);
        line.setInputs(0);
        sleepMs(elementGapMs);
    }
    sleepMs(letterPauseMs - elementGapMs);
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

struct LineCase {
    const char* name;
    ModemLineWait wait;
    const char* logged;  // what the log says once about the line; nullptr: nothing
};

const LineCase lineCases[] = {
    {"a driver that waits for the lines", ModemLineWait::watched, nullptr},
    {"a driver that cannot wait", ModemLineWait::unsupported,
     "the driver cannot wait for the modem lines; the key is sampled"},
    {"a driver that accepts the wait but misses the changes", ModemLineWait::neverEnds,
     "a change of the modem lines came without a wake-up; the key is sampled"},
};

}  // namespace

TEST(SerialKeyEndToEnd, ParisKeyedOnDsrReadsRightWhetherTheDriverWaitsCannotOrMissesChanges) {
    for (const LineCase& c : lineCases) {
        SCOPED_TRACE(c.name);
        ModemLine line(c.wait);
        ASSERT_TRUE(line.ready());
        std::vector<std::string> environment = line.environment();
        environment.push_back("ZAM_MORSE_COM1=" + line.device());
        Terminal t({.environment = environment});
        ASSERT_TRUE(startAtMainMenu(t, {.keyerPort = 1})) << t.screenText();
        ASSERT_TRUE(openKeyerMenu(t)) << t.screenText();
        t.key("B");
        ASSERT_TRUE(t.waitForGone("DECODE THE KEYER")) << t.screenText();
        ASSERT_TRUE(waitUntil([&] { return line.outputs() & TIOCM_DTR; }))
            << "DTR, which feeds the key, was not raised";

        for (const char* pattern : parisMorse) keyOnDsr(line, pattern);
        ASSERT_TRUE(shows(t, "PARIS", std::chrono::seconds(5)));
        EXPECT_EQ(t.screen()[1].substr(0, 5), "PARIS");
        t.key("x");
        ASSERT_TRUE(shows(t, "DECODE THE KEYER"));
        EXPECT_EQ(line.outputs(), 0);  // DTR and RTS as the line had them before the run

        const std::string log = readWholeFile(t.path("state/zam-morse/zam-morse.log"));
        if (c.logged != nullptr) {
            EXPECT_EQ(occurrences(log, "zam-morse: COM1 " + line.device() + ": " + c.logged), 1u)
                << log;
        }
        EXPECT_EQ(occurrences(log, "the key is sampled"), c.logged != nullptr ? 1u : 0u) << log;
    }
}
