/*
 * Drives the built program in a real terminal for the end-to-end tests. Each Terminal has a
 * scratch directory and a tmux server of its own: start() launches the program there, keys and
 * mouse reports go in through tmux, and the screen comes back as captured text that the wait
 * functions poll. The free functions build on this to walk through the menus, waiting for each
 * screen before the next key. Others write a parameter file for the program to find, turn a
 * capture with escapes into coloured cells, or run the program once without a terminal.
 */
#include "e2e/e2e_support.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "support/processes.h"
#include "support/scratch_dir.h"

namespace {

constexpr int screenPollMs = 50;

// Makes one shell word of any text. A quote inside closes the quoting, adds an escaped quote and
// opens it again: it's becomes 'it'\''s'. The result can be quoted again for a second shell, as
// start() does.
std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The tmux server's socket beside the test's directory (inside it a test may take the rights
// away), so that no tmux-<uid> folder is left in /tmp; where TMPDIR is too long for a socket
// address, a name of its own in /tmp.
std::string privateSocketPath(const std::string& dir) {
    constexpr std::size_t longestSocketPath = 100;  // sun_path holds 108 bytes
    std::string path = dir + ".tmux";
    if (path.size() <= longestSocketPath) return path;
    // The process id keeps two test processes apart whose directories have the same last name.
    return "/tmp/" + std::filesystem::path(dir).filename().string() + "-" +
           std::to_string(getpid()) + ".tmux";
}

}  // namespace

bool nobodyCanEnter(const std::string& dir) {
    // The directory itself is the test's to open up; the folders above it are not.
    const std::string parent = std::filesystem::path(dir).parent_path().string();
    // Runs the check as user and group 65534 with no extra groups. The answer is true only for
    // exit status 0, so it is also false when setpriv is missing or may not change the user.
    return std::system(
               ("setpriv --reuid=65534 --regid=65534 --clear-groups test -x " + shellQuote(parent))
                   .c_str()) == 0;
}

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tried before the clock is looked at, so it runs at least once even with a
    // zero timeout, and once more after the last sleep. The wait can therefore last somewhat
    // longer than the timeout.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        sleepMs(50);
    }
    return true;
}

// For a terminal already started in a folder without a parameter file: the program first reports
// the file as not found, and Enter leads on to the menu. startAtMainMenu is the way in that does
// not expect this message.
bool reachMainMenu(Terminal& t) {
    if (!t.waitFor("Dos ERROR Nr.: 2  -  File not found")) return false;
    t.key("Enter");
    return t.waitFor(mainMenuShown);
}

bool startAtMainMenu(Terminal& t, const StoredSettings& stored) {
    // The file has to be there before start(), since the program looks for it when it begins.
    writeParameterFile(t.path("vidarivo.par"), stored);
    t.start();
    return t.waitFor(mainMenuShown, std::chrono::seconds(30));
}

// Ends at the main menu again, so calls can follow one another. The text goes through type(), so a
// word such as "Enter" in it is sent as five letters.
bool sendWithKeyboardFromMainMenu(Terminal& t, const std::string& typed) {
    t.key("0");
    if (!t.waitFor("5. Send with keyboard")) return false;
    t.key("5");
    if (!t.waitFor("Now press any key (Exit whith Esc):")) return false;
    t.type(typed);
    t.key("Enter");
    if (!t.waitFor("5. Send with keyboard")) return false;
    t.key("Escape");
    return t.waitFor(mainMenuShown);
}

bool reachKeyerMenu(Terminal& t) {
    return reachMainMenu(t) && openKeyerMenu(t);
}

bool openKeyerMenu(Terminal& t) {
    const std::pair<const char*, const char*> steps[] = {{"0", "4. Send with keyer"},
                                                         {"4", "DECODE THE KEYER"}};
    // Each key waits until the text of the step before is on the screen; a key sent early could
    // reach the wrong menu.
    for (const auto& [key, shown] : steps) {
        t.key(key);
        if (!t.waitFor(shown)) return false;
    }
    return true;
}

bool leaveFromKeyerMenu(Terminal& t) {
    const std::pair<const char*, const char*> steps[] = {{"Escape", "5. Send with keyboard"},
                                                         {"Escape", mainMenuShown}};
    for (const auto& [key, shown] : steps) {
        t.key(key);
        if (!t.waitFor(shown)) return false;
    }
    t.key("x");
    // waitForExit gives -1 on a timeout, so a program that hangs counts as a failure just like one
    // that ends with an error status.
    return t.waitForExit() == 0;
}

Terminal::Terminal(TerminalOptions options) : options_(std::move(options)) {
    dir_ = makeScratchDir("zam-e2e");
    // Paths are built as dir_ plus "/name", so an empty dir_ would turn them into files in the
    // root folder.
    if (dir_.empty()) dir_ = "/nonexistent";
    std::signal(SIGPIPE, SIG_IGN);  // a control client that went away is no reason to die
    socket_ = privateSocketPath(dir_);
    // remain-on-exit keeps the pane after the program has ended, so its last output can still be
    // read. An escape-time of 0 passes a lone Escape on at once, and without the status line every
    // row belongs to the program.
    writeWholeFile(dir_ + "/tmux.conf",
                   "set -g remain-on-exit on\nset -s escape-time 0\nset -g status off\n"
                   "set -g default-terminal tmux-256color\n");
}

Terminal::~Terminal() {
    // The server is stopped before the directory goes, because the program in it may still be
    // using its files.
    if (started_) closeTerminal();
    // Setting ZAM_E2E_KEEP to anything, even to nothing, keeps the files for a look after the
    // test.
    if (std::getenv("ZAM_E2E_KEEP") == nullptr) {
        removeScratchDir(dir_);
        for (const std::string& beside : {exitCodePath(), ttyModesPath(false), ttyModesPath(true)})
            std::remove(beside.c_str());
    }
}

// The arguments pass through a shell, so callers must quote whatever may hold blanks or special
// characters.
std::string Terminal::tmux(const std::string& arguments) const {
    return commandOutput("tmux -S " + shellQuote(socket_) + " " + arguments);
}

void Terminal::start() {
    std::string audio = "none";
    if (options_.audio == "wav") audio = "wav:" + wavPath();
    if (options_.audio == "wav-fast") audio = "wav-fast:" + wavPath();
    if (options_.audio == "device") audio = "device";
    // The configuration, the ports and the saved state point into the test's directory or to paths
    // under /nonexistent, so that a run does not pick up the user's own.
    std::string env = "TERM=xterm-256color LANG=C.UTF-8 ZAM_MORSE_AUDIO=" + shellQuote(audio) +
                      " ZAM_MORSE_CONFIG=" + shellQuote(dir_ + "/none.conf") +
                      " ZAM_MORSE_COM1=/nonexistent/com1 ZAM_MORSE_COM2=/nonexistent/com2"
                      " ZAM_MORSE_COM3=/nonexistent/com3 ZAM_MORSE_COM4=/nonexistent/com4"
                      " ZAM_MORSE_LPT1=/nonexistent/lpt1 ZAM_MORSE_LPT2=/nonexistent/lpt2"
                      " XDG_STATE_HOME=" +
                      shellQuote(dir_ + "/state");
    if (options_.audio == "device") {
        // The sound libraries keep their runtime folders and cookies in the test's directory,
        // not in the home folder or /tmp, and meet no sound server of the user's.
        for (const char* folder : {"/home", "/runtime"}) mkdir((dir_ + folder).c_str(), 0700);
        env += " HOME=" + shellQuote(dir_ + "/home") +
               " XDG_RUNTIME_DIR=" + shellQuote(dir_ + "/runtime");
    }
    // These come after the fixed assignments, and env lets the last one win, so a test can
    // override a value set above.
    for (const std::string& e : options_.environment) env += " " + shellQuote(e);
    // Root passes every mode check, so a root run drops to nobody where rights matter.
    const std::string runAs = options_.unprivileged && runningAsRoot()
                                  ? "setpriv --reuid=65534 --regid=65534 --clear-groups "
                                  : "";
    const std::string launcher = options_.launcher.empty() ? "" : options_.launcher + " ";
    // The terminal's line settings are kept before and after the program, the exit code last.
    const std::string program =
        "stty -a > " + shellQuote(ttyModesPath(false)) + "; cd " + shellQuote(dir_) + " && env " +
        env + " " + runAs + launcher + shellQuote(ZAM_BINARY) + "; code=$?; stty -a > " +
        shellQuote(ttyModesPath(true)) + "; echo $code > " + shellQuote(exitCodePath());
    // The program line is quoted twice because two shells read it before the sh that runs it: the
    // one that tmux() goes through and the one tmux starts in the pane. The session is detached
    // and has no client to take a size from, so -x and -y give it.
    tmux("-f " + shellQuote(dir_ + "/tmux.conf") + " new-session -d -s zam -x " +
         std::to_string(options_.columns) + " -y " + std::to_string(options_.rows) + " " +
         shellQuote("sh -c " + shellQuote(program)));
    started_ = true;
}

// The pane's own process is a shell, so the program is looked up as its child. atoi drops the line
// end and gives 0 when there is no child.
int Terminal::programPid() const {
    const std::string shellPid = tmux("display -p -t zam '#{pane_pid}'");
    const std::string child =
        commandOutput("pgrep -P " + std::to_string(std::atoi(shellPid.c_str())));
    return std::atoi(child.c_str());
}

// Takes tmux key names such as Escape or F7. The pause lets the program see separate key presses.
void Terminal::keys(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        tmux("send-keys -t zam " + shellQuote(name));
        sleepMs(30);
    }
}

// The -l stops tmux from reading the text as key names. The loop goes byte by byte, so it is meant
// for ASCII text.
void Terminal::type(const std::string& literal) {
    for (char c : literal) {
        tmux("send-keys -t zam -l " + shellQuote(std::string(1, c)));
        sleepMs(30);
    }
}

namespace {

// Builds a mouse report in the SGR form, with M as its end for a press and m for a release. Column
// 10, row 5, button 0 and M give ESC [ < 0 ; 10 ; 5 M without the blanks.
std::string sgrReport(int column, int row, int button, char end) {
    return "\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" +
           std::to_string(row) + end;
}

}  // namespace

// Presses and releases are timed like a hand on a key: they go through one control client
// that stays attached, not one tmux process each, whose start-up would stretch the elements.
void Terminal::control(const std::string& command) {
    if (control_ == nullptr) {
        control_ = popen(
            ("tmux -S " + shellQuote(socket_) + " -C attach -t zam >/dev/null 2>&1").c_str(), "w");
        if (control_ == nullptr) return;
    }
    std::fputs((command + "\n").c_str(), control_);
    // Without the flush the command would wait in the stream's buffer and the timing would be
    // lost.
    std::fflush(control_);
}

// pclose closes the client's input and waits for it to end. The null pointer lets a later
// control() attach a new client.
void Terminal::endControl() {
    if (control_ != nullptr) pclose(control_);
    control_ = nullptr;
}

void Terminal::mousePress(int column, int row, int button) {
    // Here the quotes are read by tmux and not by a shell; without them the semicolons of the
    // report would separate commands.
    control("send-keys -t zam -l " + shellQuote(sgrReport(column, row, button, 'M')));
}

void Terminal::mouseRelease(int column, int row, int button) {
    control("send-keys -t zam -l " + shellQuote(sgrReport(column, row, button, 'm')));
}

void Terminal::quickClick(int column, int row) {
    // Press and release travel in one command, so the program gets them together with no pause
    // between.
    typeAtOnce(sgrReport(column, row, 0, 'M') + sgrReport(column, row, 0, 'm'));
}

void Terminal::typeAtOnce(const std::string& bytes) {
    tmux("send-keys -t zam -l " + shellQuote(bytes));
}

void Terminal::resize(int columns, int rows) {
    tmux("resize-window -t zam -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

// Element 0 is the top row, so screen()[5] is the sixth.
std::vector<std::string> Terminal::screen() const {
    std::vector<std::string> rows;
    std::istringstream in(tmux("capture-pane -p -t zam"));
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    return rows;
}

std::string Terminal::screenText() const {
    return tmux("capture-pane -p -t zam");
}

std::string Terminal::joinedLines() const {
    // -S - starts at the beginning of the scrolled-off history and -J joins wrapped lines, so a
    // message wider than the terminal can be found whole.
    return tmux("capture-pane -p -J -S - -t zam");
}

std::string Terminal::screenWithEscapes() const {
    return tmux("capture-pane -p -e -t zam");
}

bool Terminal::waitFor(const std::string& text, std::chrono::milliseconds timeout) {
    // This waitUntil takes the timeout and the poll interval as plain milliseconds, unlike the one
    // defined above.
    return waitUntil([&] { return screenText().find(text) != std::string::npos; },
                     static_cast<int>(timeout.count()), screenPollMs);
}

// Succeeds at once when the text has not appeared yet, so a test should first wait for the text
// itself.
bool Terminal::waitForGone(const std::string& text, std::chrono::milliseconds timeout) {
    return waitUntil([&] { return screenText().find(text) == std::string::npos; },
                     static_cast<int>(timeout.count()), screenPollMs);
}

std::string Terminal::ttyModes(bool afterTheProgram) const {
    return readWholeFile(ttyModesPath(afterTheProgram));
}

int Terminal::waitForExit(std::chrono::milliseconds timeout) {
    std::string code;
    // The shell creates the file before it writes the number, so the wait is for content and not
    // for the file. The code is written after the line settings, so ttyModes(true) can be read
    // once this returns. -1 means that the time ran out.
    const bool ended = waitUntil([&] { return !(code = readWholeFile(exitCodePath())).empty(); },
                                 static_cast<int>(timeout.count()), screenPollMs);
    return ended ? std::atoi(code.c_str()) : -1;
}

std::string Terminal::paneFormat(const std::string& format) const {
    std::string value = tmux("display-message -p -t zam " + shellQuote(format));
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    return value;
}

void Terminal::closeTerminal() {
    // The control client is attached to the server, so it is ended first.
    endControl();
    tmux("kill-server");
    std::remove(socket_.c_str());  // tmux leaves its socket file behind when its server ends
    started_ = false;
}

int terminalColorOf(int pcColor) {
    // The two numberings swap the bits for red and blue and keep green and brightness: 1 becomes
    // 4, 11 becomes 14. The mask keeps the index within the 16 entries.
    static constexpr int pcToTerminal[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    return pcToTerminal[pcColor & 15];
}

namespace {

void applySgr(const std::vector<int>& codes, TerminalCell& pen) {
    // A sequence without codes means the same as code 0, a full reset.
    if (codes.empty()) pen = {};
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const int c = codes[i];
        if (c == 0) {
            pen = {};
        } else if (c == 1) {
            pen.bold = true;
        } else if (c == 5) {
            pen.blink = true;
        } else if (c == 22) {
            pen.bold = false;
        } else if (c == 25) {
            pen.blink = false;
        } else if (c >= 30 && c <= 37) {
            pen.foreground = c - 30;
        } else if (c == 39) {
            pen.foreground = -1;
        } else if (c >= 40 && c <= 47) {
            pen.background = c - 40;
        } else if (c == 49) {
            pen.background = -1;
        } else if (c >= 90 && c <= 97) {
            // The bright colours continue after the eight normal ones, so 93 gives 11.
            pen.foreground = c - 90 + 8;
        } else if (c >= 100 && c <= 107) {
            pen.background = c - 100 + 8;
        } else if ((c == 38 || c == 48) && i + 2 < codes.size() && codes[i + 1] == 5) {
            (c == 38 ? pen.foreground : pen.background) = codes[i + 2];
            // The 5 and the colour number belong to this code and must not be read as codes of
            // their own: in 38;5;1 the 1 is a colour and not bold.
            i += 2;
        }
    }
}

}  // namespace

// Reads a capture made by screenWithEscapes() into rows of cells. The pen outlives the line ends,
// so a colour holds on the next row until a code changes it. A capture that ends in a newline
// leaves an empty last row.
TerminalGrid parseCapture(const std::string& capture) {
    TerminalGrid grid(1);
    TerminalCell pen;
    for (std::size_t i = 0; i < capture.size();) {
        const unsigned char c = static_cast<unsigned char>(capture[i]);
        if (c == '\n') {
            grid.emplace_back();
            ++i;
        } else if (c == 0x1b && i + 1 < capture.size() && capture[i + 1] == '[') {
            std::size_t j = i + 2;
            std::vector<int> codes;
            // -1 stands for "no digit yet", which tells a missing number from a 0. So ESC[;1m
            // gives the codes 0 and 1, while ESC[m gives none at all.
            int value = -1;
            while (j < capture.size() &&
                   (std::isdigit(static_cast<unsigned char>(capture[j])) || capture[j] == ';')) {
                if (capture[j] == ';') {
                    codes.push_back(value < 0 ? 0 : value);
                    value = -1;
                } else {
                    value = (value < 0 ? 0 : value * 10) + (capture[j] - '0');
                }
                ++j;
            }
            if (value >= 0) codes.push_back(value);
            // Sequences with another final letter are stepped over and leave the pen as it is. One
            // cut off at the end of the capture also ends the loop, as i then lies past the end.
            if (j < capture.size() && capture[j] == 'm') applySgr(codes, pen);
            i = j + 1;
        } else {
            // The first byte tells the length of a UTF-8 character. A box line such as ║ takes
            // three bytes but fills one cell, so columns can be counted in cells.
            const std::size_t len = c < 0x80             ? 1
                                    : (c & 0xE0) == 0xC0 ? 2
                                    : (c & 0xF0) == 0xE0 ? 3
                                                         : 4;
            TerminalCell cell = pen;
            cell.glyph = capture.substr(i, len);
            grid.back().push_back(cell);
            i += len;
        }
    }
    return grid;
}

void writeParameterFile(const std::string& path, const StoredSettings& s) {
    // The program knows these words by their place alone, so one added or left out would shift all
    // that follow. Those not taken from s are fixed.
    std::vector<int> words = {360,
                              s.speedCpm,
                              s.toneHz,
                              3,
                              s.groupCharCount,
                              6000,
                              1,
                              10,
                              2,
                              11,
                              s.keyerPort,
                              s.digitGroupLimit,
                              s.digitGroups ? 1 : 0,
                              1,
                              0,
                              0,
                              0,
                              s.keyerQsoMode ? 1 : 0,
                              1,
                              s.groupNumbers ? 1 : 0,
                              0,
                              0,
                              100,
                              0,
                              11,
                              12,
                              32,
                              18,
                              33};
    const std::string punctuation = ".,/?(=-_\"';:";
    // Strings are written as their length and then one word for each character: "UDVB" becomes 4,
    // 85, 68, 86, 66. An empty lesson is the single word 0 and still keeps its place among the
    // nine.
    words.push_back(static_cast<int>(punctuation.size()));
    for (char c : punctuation) words.push_back(c);
    for (const char* lesson :
         {"ANRGW", "UDVB", "LFZC", "QYPX", "ESTOK", "IMHJ", "", "64275", "19380"}) {
        words.push_back(static_cast<int>(std::string(lesson).size()));
        for (const char* c = lesson; *c; ++c) words.push_back(*c);
    }
    std::string bytes;
    for (int w : words) {
        // The low byte comes first: 360 is 0x0168 and is written as 68 01. Only the lower 16 bits
        // of a value are kept.
        bytes.push_back(static_cast<char>(w & 0xFF));
        bytes.push_back(static_cast<char>((w >> 8) & 0xFF));
    }
    writeWholeFile(path, bytes);
}

// Runs the program without a terminal. The arguments are left unquoted on purpose, so that "-x
// extra" arrives as two. Standard error goes to a file outside dir, which keeps it apart from the
// output and adds nothing to the folder under test.
CommandResult runProgramCommand(const std::string& dir, const std::string& arguments) {
    std::string errorsPath =
        (std::filesystem::temp_directory_path() / "zam-stderr-XXXXXX").string();
    // mkstemp creates the file and writes its real name over the XXXXXX. Only the name is needed
    // afterwards, because the shell opens the file itself.
    const int errorsFile = mkstemp(errorsPath.data());
    if (errorsFile < 0) return {};
    close(errorsFile);
    const CommandRun run = runCommand("cd " + shellQuote(dir) + " && " + shellQuote(ZAM_BINARY) +
                                      " " + arguments + " 2>" + shellQuote(errorsPath));
    // The errors are read before the file is removed on the next line.
    CommandResult result{run.output, run.status, readWholeFile(errorsPath)};
    std::remove(errorsPath.c_str());
    return result;
}
