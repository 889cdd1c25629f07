#include "e2e/e2e_support.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string runCommand(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), n);
    pclose(pipe);
    return out;
}

int nextTerminalNumber = 0;

}  // namespace

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Terminal::Terminal(TerminalOptions options) : options_(std::move(options)) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zam-e2e-XXXXXX").string();
    dir_ = mkdtemp(pattern.data()) ? pattern : "/nonexistent";
    socket_ = "zam-e2e-" + std::to_string(getpid()) + "-" + std::to_string(nextTerminalNumber++);
    writeFile(dir_ + "/tmux.conf",
              "set -g remain-on-exit on\nset -s escape-time 0\nset -g status off\n"
              "set -g default-terminal tmux-256color\n");
}

Terminal::~Terminal() {
    if (started_) tmux("kill-server");
    std::error_code ignored;
    if (std::getenv("ZAM_E2E_KEEP") == nullptr) std::filesystem::remove_all(dir_, ignored);
}

std::string Terminal::tmux(const std::string& arguments) const {
    return runCommand("tmux -L " + socket_ + " " + arguments + " 2>/dev/null");
}

void Terminal::start() {
    std::string audio = "none";
    if (options_.audio == "wav") audio = "wav:" + wavPath();
    if (options_.audio == "wav-fast") audio = "wav-fast:" + wavPath();
    std::string env = "TERM=xterm-256color LANG=C.UTF-8 ZAM_MORSE_AUDIO=" + shellQuote(audio) +
                      " ZAM_MORSE_CONFIG=" + shellQuote(dir_ + "/none.conf") +
                      " ZAM_MORSE_COM1=/nonexistent/com1 ZAM_MORSE_COM2=/nonexistent/com2"
                      " ZAM_MORSE_COM3=/nonexistent/com3 ZAM_MORSE_COM4=/nonexistent/com4"
                      " ZAM_MORSE_LPT1=/nonexistent/lpt1 ZAM_MORSE_LPT2=/nonexistent/lpt2"
                      " XDG_STATE_HOME=" +
                      shellQuote(dir_ + "/state");
    for (const std::string& e : options_.environment) env += " " + shellQuote(e);
    const std::string program = "cd " + shellQuote(dir_) + " && env " + env + " " +
                                shellQuote(ZAM_BINARY) + "; echo $? > " +
                                shellQuote(dir_ + "/exit-code");
    tmux("-f " + shellQuote(dir_ + "/tmux.conf") + " new-session -d -s zam -x " +
         std::to_string(options_.columns) + " -y " + std::to_string(options_.rows) + " " +
         shellQuote("sh -c " + shellQuote(program)));
    started_ = true;
}

void Terminal::keys(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        tmux("send-keys -t zam " + shellQuote(name));
        sleepMs(30);
    }
}

void Terminal::type(const std::string& literal) {
    for (char c : literal) {
        tmux("send-keys -t zam -l " + shellQuote(std::string(1, c)));
        sleepMs(30);
    }
}

void Terminal::mousePress(int column, int row, int button) {
    tmux("send-keys -t zam -l " +
         shellQuote("\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" +
                    std::to_string(row) + "M"));
}

void Terminal::mouseRelease(int column, int row, int button) {
    tmux("send-keys -t zam -l " +
         shellQuote("\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" +
                    std::to_string(row) + "m"));
}

void Terminal::resize(int columns, int rows) {
    tmux("resize-window -t zam -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

std::vector<std::string> Terminal::screen() const {
    std::vector<std::string> rows;
    std::istringstream in(tmux("capture-pane -p -t zam"));
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    return rows;
}

std::string Terminal::screenText() const {
    return tmux("capture-pane -p -t zam");
}

std::string Terminal::screenWithEscapes() const {
    return tmux("capture-pane -p -e -t zam");
}

bool Terminal::waitFor(const std::string& text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (screenText().find(text) != std::string::npos) return true;
        sleepMs(50);
    }
    return false;
}

bool Terminal::waitForGone(const std::string& text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (screenText().find(text) == std::string::npos) return true;
        sleepMs(50);
    }
    return false;
}

int Terminal::waitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string code = readFile(dir_ + "/exit-code");
        if (!code.empty()) return std::atoi(code.c_str());
        sleepMs(50);
    }
    return -1;
}

int Terminal::programPid() const {
    const std::string shell = paneFormat("#{pane_pid}");
    if (shell.empty()) return 0;
    std::istringstream children(readFile("/proc/" + shell + "/task/" + shell + "/children"));
    int pid = 0;
    children >> pid;
    return pid;
}

std::string Terminal::paneFormat(const std::string& format) const {
    std::string value = tmux("display-message -p -t zam " + shellQuote(format));
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    return value;
}

void Terminal::closeTerminal() {
    tmux("kill-server");
    started_ = false;
}
