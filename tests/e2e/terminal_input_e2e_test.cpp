// The terminal as a user meets it: quick clicks, keys the terminal type does not list, mouse
// reports under the terminal types tmux and GNU screen set, a resize while a text is sent,
// and a terminal type the program cannot use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/e2e_assertions.h"
#include "e2e/e2e_support.h"

namespace {

const char* const setupMenuShown = "What do you want change:";
const char* const practiceMenuShown = "5'er groups, text and send with keyer";

TerminalOptions withTerminalType(const std::string& type) {
    TerminalOptions options;
    options.audio = "none";
    options.environment = {"TERM=" + type};
    return options;
}

// An X10 mouse report: button, column and row each offset by 32, cells from 1.
std::string x10Report(int button, int column, int row) {
    return std::string("\x1b[M") + static_cast<char>(32 + button) + static_cast<char>(32 + column) +
           static_cast<char>(32 + row);
}

std::string x10QuickClick(int column, int row) {
    constexpr int released = 3;
    return x10Report(0, column, row) + x10Report(released, column, row);
}

}  // namespace

// A quick click on a screen that ignores the mouse used to act as soon as the main menu came
// back: on "eXit" it ended the program, on row 9 it opened lesson 3.
TEST(TerminalInput, AQuickClickActsOnlyWhereTheMouseCounts) {
    Terminal t(withTerminalType("xterm-256color"));
    ASSERT_TRUE(startAtMainMenu(t)) << t.screenText();
    for (const int row : {22, 9}) {
        SCOPED_TRACE(row);
        t.key("s");
        ASSERT_TRUE(shows(t, setupMenuShown));
        t.quickClick(40, row);
        sleepMs(300);
        t.key("Escape");
        ASSERT_TRUE(shows(t, mainMenuShown));
        sleepMs(500);
        EXPECT_NE(t.screenText().find(mainMenuShown), std::string::npos) << t.screenText();
        EXPECT_NE(t.programPid(), 0);  // still running
    }
    t.quickClick(40, 9);  // on the main menu it chooses
    EXPECT_TRUE(shows(t, "L E S S O N   3"));
}

// Keys the terminal sends as escape sequences that no terminal type here lists: each does
// nothing, where its tail used to read as Esc and keys ("[29~" left the menu and chose 2).
TEST(TerminalInput, UnknownKeySequencesDoNothing) {
    const std::vector<std::string> sequences = {
        "\x1b[29~",  // Menu key
        "\x1b[25~",
        "\x1b[26~",
        "\x1b[34~",  // F13, F14, F20 of vt220 keyboards
        "\x1bO5k",
        "\x1b[1;5k",  // Ctrl with keypad +
        "\x1b[1;2R",
        "\x1b[23;2~",
        "\x1b[1;6P",  // Shift-F3, Shift-F11, Ctrl-Shift-F1
        "\x1bx",
        "\x1b"
        "2",  // Alt with a key
    };
    for (const char* type : {"xterm-256color", "screen-256color"}) {
        SCOPED_TRACE(type);
        Terminal t(withTerminalType(type));
        ASSERT_TRUE(startAtMainMenu(t)) << t.screenText();
        t.key("0");
        ASSERT_TRUE(shows(t, practiceMenuShown));
        const std::string before = t.screenText();
        for (const std::string& s : sequences) {
            t.typeAtOnce(s);
            sleepMs(60);
        }
        sleepMs(300);
        EXPECT_EQ(t.screenText(), before);
        t.key("Escape");  // a lone Esc still leaves
        EXPECT_TRUE(shows(t, mainMenuShown));
    }
}

// tmux and GNU screen set TERM=screen or screen-256color, under which curses asks for X10
// reports; a click in SGR encoding used to type "[<0;40;12M". Both encodings are read under
// every type that asks for the mouse.
TEST(TerminalInput, MouseReportsAreReadUnderEveryTerminalType) {
    for (const char* type : {"xterm-256color", "tmux-256color", "screen-256color", "screen"}) {
        SCOPED_TRACE(type);
        Terminal t(withTerminalType(type));
        ASSERT_TRUE(startAtMainMenu(t)) << t.screenText();
        const std::vector<std::string> clicks = {
            "\x1b[<0;40;10M\x1b[<0;40;10m",  // SGR, lesson 4
            x10QuickClick(40, 10),
        };
        for (const std::string& click : clicks) {
            t.typeAtOnce(click);
            ASSERT_TRUE(shows(t, "L E S S O N   4"));
            EXPECT_EQ(t.screenText().find("[<"), std::string::npos) << t.screenText();
            t.key("Escape");
            ASSERT_TRUE(shows(t, mainMenuShown));
        }
        // A report the program does not read (the wheel) is taken whole as well.
        t.typeAtOnce("\x1b[<64;40;12M");
        sleepMs(300);
        EXPECT_NE(t.screenText().find(mainMenuShown), std::string::npos) << t.screenText();
    }
}

// A resize while a text is sent used to leave row 25 blank until the next resize. The call-up
// polls nothing, so the screen comes back with the first character of the text.
TEST(TerminalInput, AResizeWhileSendingDrawsTheWholeScreenAgain) {
    Terminal t(withTerminalType("xterm-256color"));
    ASSERT_TRUE(startAtMainMenu(t)) << t.screenText();
    t.key("1");
    ASSERT_TRUE(shows(t, "W : .--"));
    t.key("1");
    ASSERT_TRUE(shows(t, "╓─────┬─────╥", std::chrono::seconds(30)));
    const std::vector<std::string> before = t.screen();
    ASSERT_GE(before.size(), 25u);
    for (const auto& [columns, rows] : {std::pair{100, 30}, {60, 20}, {80, 25}}) {
        t.resize(columns, rows);
        sleepMs(700);
    }
    std::vector<std::string> after;
    for (int tries = 0; tries < 300; ++tries) {  // until the text's first group shows
        after = t.screen();
        if (after.size() > 5 && after[5].find_first_not_of(' ') != std::string::npos) break;
        sleepMs(100);
    }
    ASSERT_EQ(after.size(), 25u);
    for (const int row : {0, 1, 2, 3, 24})
        EXPECT_EQ(after[row], before[row]) << row + 1 << "\n" << t.screenText();
}

// Without a usable terminal type curses used to end the program with nothing on the screen.
TEST(TerminalInput, AMissingOrUnknownTerminalTypeIsToldOnStandardError) {
    const struct {
        const char* type;
        const char* told;
    } cases[] = {
        {"", "the terminal type is not set (TERM is empty)"},
        {"no-such-terminal", "the terminal type \"no-such-terminal\" is unknown here"},
        {"dumb", "the terminal type \"dumb\" cannot place the cursor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Terminal t(withTerminalType(c.type));
        t.start();
        EXPECT_NE(t.waitForExit(), 0);
        const std::string screen = t.joinedLines();
        EXPECT_NE(screen.find(c.told), std::string::npos) << screen;
        EXPECT_NE(screen.find("TERM=xterm-256color"), std::string::npos) << screen;
    }
}
