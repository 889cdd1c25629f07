// Runs the built zam-morse in its own tmux server at 80 x 25 with the sound going to a WAV
// file, types keys, injects mouse reports and reads the screen back.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "support/whole_file.h"

struct TerminalOptions {
    int columns = 80;
    int rows = 25;
    std::string audio = "wav";  // "wav" (paced, to wavPath), "wav-fast", "device", "none"
    std::vector<std::string> environment;  // extra NAME=value pairs
    bool unprivileged = false;             // as root, run the program as nobody (so modes hold)
    std::string launcher;  // a command the program runs under, e.g. "prlimit --fsize=N"
};

class Terminal {
  public:
    // A fresh temporary working directory; the program starts there when start() is called.
    explicit Terminal(TerminalOptions options = {});
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    void start();
    // tmux key names, one per argument ("F2", "Enter", "Escape", "x", "M-F1").
    void keys(const std::vector<std::string>& names);
    void key(const std::string& name) { keys({name}); }
    void type(const std::string& literal);  // characters as typed
    // SGR mouse reports: press and release of a button (0 left, 1 middle, 2 right) at a cell.
    void mousePress(int column, int row, int button = 0);
    void mouseRelease(int column, int row, int button = 0);
    // A quick left click: press and release in one write, as terminals send it.
    void quickClick(int column, int row);
    // Bytes in one write, as a terminal sends a key sequence or a mouse report.
    void typeAtOnce(const std::string& bytes);
    void resize(int columns, int rows);

    std::vector<std::string> screen() const;  // rows as UTF-8, trailing spaces kept as shown
    std::string screenText() const;           // all rows joined with newlines
    std::string screenWithEscapes() const;    // capture-pane -e
    // The screen and its history, wrapped lines joined whole (messages on standard error).
    std::string joinedLines() const;
    // Waits until the screen holds the text; false after the timeout.
    bool waitFor(const std::string& text,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20));
    bool waitForGone(const std::string& text,
                     std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Waits for the program to end; its exit code, or -1 after the timeout.
    int waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // The terminal's line settings (stty -a) before the program started, or after it ended.
    std::string ttyModes(bool afterTheProgram) const;

    // The terminal goes away under the program: its tmux server is ended.
    void closeTerminal();
    // A tmux format evaluated for the pane, e.g. "#{alternate_on}".
    std::string paneFormat(const std::string& format) const;

    const std::string& dir() const { return dir_; }
    std::string wavPath() const { return dir_ + "/out.wav"; }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    int programPid() const;  // the running zam-morse, 0 when none

  private:
    std::string tmux(const std::string& arguments) const;  // runs tmux on the private socket
    void control(const std::string& command);              // a tmux command, no waiting
    // Beside the working directory, which a test may make read-only for the shell too.
    std::string exitCodePath() const { return dir_ + ".exit-code"; }
    std::string ttyModesPath(bool after) const {
        return dir_ + (after ? ".tty-after" : ".tty-before");
    }
    void endControl();
    TerminalOptions options_;
    std::string dir_;
    std::string socket_;
    bool started_ = false;
    FILE* control_ = nullptr;  // the attached control client, once keyed with the mouse
};

// One cell of a captured screen with its colours as terminal colour numbers (0..15, -1 for the
// terminal's default).
struct TerminalCell {
    std::string glyph;  // UTF-8
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool blink = false;
};
using TerminalGrid = std::vector<std::vector<TerminalCell>>;
TerminalGrid parseCapture(const std::string& captureWithEscapes);
// The terminal colour a PC palette colour (1 blue, 4 red, 6 brown ...) shows as.
int terminalColorOf(int pcColor);

// A parameter file of the current layout: the start values with some settings changed, so a
// scenario starts at the speed and length it needs.
struct StoredSettings {
    int speedCpm = 75;
    int toneHz = 800;
    int groupCharCount = 180;
    bool digitGroups = true;
    int digitGroupLimit = 12;
    bool groupNumbers = false;
    int keyerPort = 0;
    bool keyerQsoMode = false;
};
void writeParameterFile(const std::string& path, const StoredSettings& s);

// Whether the user nobody may enter a directory (every folder above it searchable).
bool nobodyCanEnter(const std::string& dir);

// The built program run with arguments in a directory without a terminal (standard output
// through a pipe, standard error into a file), as the commands that print are run.
struct CommandResult {
    std::string output;  // standard output
    int status = -1;     // the exit status, -1 when it did not exit
    std::string errors;  // standard error
};
CommandResult runProgramCommand(const std::string& dir, const std::string& arguments);

void sleepMs(int ms);
// Polls until the condition holds; false when it still does not after the timeout.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));
// The main menu's last line, shown whenever the main menu is.
inline constexpr const char* mainMenuShown = "eXit   (exit programm)";
// From a fresh start without a parameter file past the missing-file report to the main menu;
// false (with the screen in the failure message) when a step did not come.
bool reachMainMenu(Terminal& t);
// Writes the parameter file, starts the program and waits for the main menu; false when it did
// not come.
bool startAtMainMenu(Terminal& t, const StoredSettings& stored = {});
// From the main menu: keyboard sending of the typed text, ended by Enter, back to the main menu
// with Esc; false when a step did not come.
bool sendWithKeyboardFromMainMenu(Terminal& t, const std::string& typed);
// From a fresh start without a parameter file to the "DECODE THE KEYER" menu; false when a step
// did not come.
bool reachKeyerMenu(Terminal& t);
// From the main menu to the keyer menu; false when a step did not come.
bool openKeyerMenu(Terminal& t);
// From the keyer menu back through the practice and main menus to "eXit"; false when a step
// did not come or the program did not end with 0.
bool leaveFromKeyerMenu(Terminal& t);
