// Other programs as tests use them: a tool looked up, a command's output taken, a helper
// process started and stopped, and a wait for something that happens elsewhere.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// The tool's path on PATH, else in one of the other folders; empty when it is in none.
std::string toolPath(const std::string& tool, std::initializer_list<const char*> otherFolders = {});
bool toolInstalled(const std::string& tool);  // on PATH
// A shell command run to its end: what it printed on standard output (its standard error
// goes where the caller's goes) and its exit status, -1 when it did not exit.
struct CommandRun {
    std::string output;
    int status = -1;
};
CommandRun runCommand(const std::string& command);
// What the shell command prints on standard output (its standard error dropped).
std::string commandOutput(const std::string& command);

// A process started in a group of its own; it never outlives the process that started it.
struct ChildProcess {
    pid_t pid = -1;
    int out = -1;  // its standard output, when piped
};
// Standard input from /dev/null, standard error appended to errPath.
ChildProcess spawnChild(const std::vector<std::string>& args, bool pipeOut,
                        const std::string& errPath);
void stopChild(ChildProcess& c, int sig = SIGTERM);  // its whole group
bool childAlive(const ChildProcess& c);

// Asks done() every stepMs until it says yes; false when timeoutMs passed first.
bool waitUntil(const std::function<bool()>& done, int timeoutMs, int stepMs = 10);
