// The terminal is given back whichever way the program is ended from outside: termination,
// hang-up, a crash signal, or the terminal itself going away. The WAV sink stays a valid file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "e2e/e2e_assertions.h"
#include "e2e/e2e_support.h"
#include "support/processes.h"
#include "support/wav_analysis.h"

namespace {

// Gone, or a zombie waiting to be reaped by whoever adopted it.
bool processGone(int pid, std::chrono::milliseconds timeout) {
    return waitUntil(
        [pid] {
            const std::string stat = readWholeFile("/proc/" + std::to_string(pid) + "/stat");
            const auto state = stat.find(") ");
            return stat.empty() || (state != std::string::npos && stat[state + 2] == 'Z');
        },
        static_cast<int>(timeout.count()), 50);
}

std::uint32_t le32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// A pane mode as tmux shows it once it has taken in what the program wrote last.
std::string settledPaneFormat(const Terminal& t, const std::string& format,
                              const std::string& expected) {
    std::string value;
    waitUntil([&] { return (value = t.paneFormat(format)) == expected; }, 3000, 50);
    return value;
}

// The pane after the program ended: the normal screen, no mouse reports; the line settings are
// checked beside it. (A dead pane keeps
// these modes as the program left them; its cursor flag always reads 0, so it tells nothing.)
void expectTerminalRestored(const Terminal& t) {
    EXPECT_EQ(settledPaneFormat(t, "#{alternate_on}", "0"), "0");
    EXPECT_EQ(
        settledPaneFormat(t, "#{mouse_any_flag}#{mouse_button_flag}#{mouse_standard_flag}", "000"),
        "000");
    EXPECT_EQ(settledPaneFormat(t, "#{mouse_sgr_flag}", "0"), "0");
}

int startAtTheMainMenu(Terminal& t) {
    t.start();
    if (!t.waitFor("Dos ERROR Nr.: 2")) return 0;
    t.key("Enter");
    if (!t.waitFor("eXit   (exit programm)")) return 0;
    EXPECT_EQ(t.paneFormat("#{alternate_on}"), "1");  // so that the restore shows
    return t.programPid();
}

}  // namespace

TEST(Signals, EachEndingSignalGivesTheTerminalBack) {
    struct Case {
        int signal;
        const char* name;
    };
    for (const Case c : {Case{SIGTERM, "SIGTERM"}, Case{SIGHUP, "SIGHUP"}, Case{SIGSEGV, "SIGSEGV"},
                         Case{SIGABRT, "SIGABRT"}}) {
        SCOPED_TRACE(c.name);
        Terminal t(TerminalOptions{.audio = "none"});
        const int pid = startAtTheMainMenu(t);
        ASSERT_GT(pid, 0) << t.screenText();
        ASSERT_EQ(kill(pid, c.signal), 0);
        // The program dies of the signal itself, so the shell sees 128 + its number.
        EXPECT_EQ(t.waitForExit(), 128 + c.signal) << t.screenText();
        expectTerminalRestored(t);
        // Echo, line editing and the special keys as the shell had them.
        EXPECT_EQ(t.ttyModes(true), t.ttyModes(false));
        EXPECT_NE(t.ttyModes(false).find(" icanon "), std::string::npos) << t.ttyModes(false);
    }
}

TEST(Signals, TermDuringTheClosingSeventyThreeLeavesAValidWav) {
    Terminal t;
    const int pid = startAtTheMainMenu(t);
    ASSERT_GT(pid, 0) << t.screenText();
    t.key("X");
    ASSERT_TRUE(shows(t, "73 de QX0TRM..."));
    // Into the 73: the file holds a tone when the signal comes.
    WavAudio audio;
    waitUntil([&] { return readWav(t.wavPath(), audio) && !findMarks(audio).empty(); }, 10'000, 50);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_EQ(t.waitForExit(), 128 + SIGTERM);
    expectTerminalRestored(t);
    // The header tells the length the file has, and the first dash of the 73 is in it.
    const std::string wav = readWholeFile(t.wavPath());
    ASSERT_GE(wav.size(), 44u);
    ASSERT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(le32(wav, 4), wav.size() - 8);
    EXPECT_EQ(le32(wav, 40), wav.size() - 44);
    ASSERT_TRUE(readWav(t.wavPath(), audio));
    EXPECT_FALSE(findMarks(audio).empty());
    // The settings were saved before the 73, so they survive the signal.
    struct stat info {};
    EXPECT_EQ(stat(t.path("vidarivo.par").c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 174);
}

TEST(Signals, TerminalGoneEndsTheProgram) {
    Terminal t(TerminalOptions{.audio = "none"});
    const int pid = startAtTheMainMenu(t);
    ASSERT_GT(pid, 0) << t.screenText();
    t.closeTerminal();
    EXPECT_TRUE(processGone(pid, std::chrono::seconds(10)));
}
