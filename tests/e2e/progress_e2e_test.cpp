/*
 * Runs the built program twice, in two separate Terminals. The first renders a lesson and must
 * leave no history file; the second sends from the keyboard without sound, and its record is
 * checked first in the raw file, then through --progress run in the same folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/e2e_assertions.h"
#include "e2e/e2e_support.h"

// An exercise in the built program leaves its line in the history beside vidarivo.par, and
// --progress reads it back as plain text through a pipe. A lesson rendered flat out to a WAV
// file leaves none: it would be recorded at thousands of characters a minute.
TEST(ProgressE2e, AnExerciseIsKeptAndShownByTheProgressCommand) {
    TerminalOptions fast;
    fast.audio = "wav-fast";
    Terminal rendered(fast);
    rendered.start();
    ASSERT_TRUE(reachMainMenu(rendered)) << rendered.screenText();
    rendered.key("1");
    ASSERT_TRUE(shows(rendered, "L E S S O N   1"));
    rendered.key("1");
    ASSERT_TRUE(shows(rendered, "this is speed", std::chrono::seconds(60)));
    rendered.key("y");
    rendered.key("Escape");
    ASSERT_TRUE(shows(rendered, "eXit   (exit programm)"));
    rendered.key("x");
    EXPECT_EQ(rendered.waitForExit(), 0);
    EXPECT_FALSE(std::filesystem::exists(rendered.path(".zam-morse-history.tsv")));

    TerminalOptions options;
    options.audio = "none";
    Terminal t(options);
    // Asked before the start, while the folder holds no history yet.
    EXPECT_EQ(runProgramCommand(t.dir(), "--progress").output,
              "No practice history in this folder yet: finish an exercise and it begins.\n");
    t.start();
    ASSERT_TRUE(reachMainMenu(t)) << t.screenText();
    ASSERT_TRUE(sendWithKeyboardFromMainMenu(t, "e")) << t.screenText();
    t.key("x");
    EXPECT_EQ(t.waitForExit(), 0);

    const std::string history = readWholeFile(t.path(".zam-morse-history.tsv"));
    // Both the header's length with its newline and the offset of the first record. Without a
    // newline, npos + 1 wraps to 0 and the header check fails on an empty string.
    const std::size_t line = history.find('\n') + 1;
    EXPECT_EQ(history.substr(0, line),
              "time\texercise\tdetail\tcpm\twpm\tcharacters\tseconds\terrors\tmissed\n");
    // The leading tab passes over the varying time. Detail, cpm and wpm are empty, then 1
    // character in 0 seconds, errors and missed empty.
    EXPECT_NE(history.find("\tkeyboard sending\t\t\t\t1\t0\t\t\n", line), std::string::npos)
        << history;
    EXPECT_EQ(history.find('\n', line) + 1, history.size()) << "one line";

    const CommandResult view = runProgramCommand(t.dir(), "--progress");
    EXPECT_EQ(view.status, 0);
    EXPECT_NE(view.output.find("Practice minutes per day   · none"), std::string::npos)
        << view.output;
    EXPECT_NE(view.output.find(", 1 exercise, "), std::string::npos) << view.output;
    EXPECT_EQ(view.output.find('\x1b'), std::string::npos) << "no colours into a pipe";
    const CommandResult table = runProgramCommand(t.dir(), "--progress --tsv --since 2000-01-01");
    EXPECT_EQ(table.status, 0);
    EXPECT_EQ(table.output.rfind("week\tfrom\tminutes\t", 0), 0u) << table.output;
    // The month and day need two digits: 2000-01-01 passed above.
    EXPECT_EQ(runProgramCommand(t.dir(), "--progress --since 2000-1-1").status, 2);
}
