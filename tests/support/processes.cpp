/*
 * Runs helper programs for the tests through POSIX calls and polls for what they do. A spawned
 * child leads a process group whose id is its own pid, and the ChildProcess record is what ties
 * the calls together: spawnChild fills it, childAlive asks after it, stopChild ends the group and
 * clears it. Shell commands go through popen instead and are waited for before the call returns.
 */
#include "support/processes.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

bool executable(const std::string& path) {
    return access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string toolPath(const std::string& tool, std::initializer_list<const char*> otherFolders) {
    const char* path = std::getenv("PATH");
    const std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    // With "/usr/bin:/bin" the first entry ends at 8 and the next starts at 9. No further colon
    // gives npos, cut to the size 13, so start becomes 14 and the loop ends. Empty entries are
    // skipped.
    for (std::size_t start = 0; start < dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + tool;
        if (end > start && executable(candidate)) return candidate;
        start = end + 1;
    }
    for (const char* folder : otherFolders) {
        const std::string candidate = std::string(folder) + "/" + tool;
        if (executable(candidate)) return candidate;
    }
    return {};
}

bool toolInstalled(const std::string& tool) {
    return !toolPath(tool).empty();
}

CommandRun runCommand(const std::string& command) {
    CommandRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string commandOutput(const std::string& command) {
    return runCommand(command + " 2>/dev/null").output;
}

ChildProcess spawnChild(const std::vector<std::string>& args, bool pipeOut,
                        const std::string& errPath) {
    ChildProcess c;
    int fds[2] = {-1, -1};
    if (pipeOut && pipe(fds) != 0) return c;
    std::vector<char*> argv;  // made before the fork: the child only calls what is safe there
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    c.pid = fork();
    if (c.pid == 0) {
        setpgid(0, 0);                     // a group of its own: the helpers it starts end with it
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives its parent
        const int null = open("/dev/null", O_RDWR);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        dup2(null, STDIN_FILENO);
        dup2(pipeOut ? fds[1] : null, STDOUT_FILENO);
        dup2(err >= 0 ? err : null, STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (c.pid > 0) setpgid(c.pid, c.pid);  // also here, so that stopChild finds the group at once
    // The parent's copy of the write end has to go, or a reader of c.out would never see end of
    // file.
    if (pipeOut) {
        close(fds[1]);
        c.out = fds[0];
    }
    return c;
}

void stopChild(ChildProcess& c, int sig) {
    if (c.pid <= 0) return;
    kill(-c.pid, sig);
    const bool ended =
        waitUntil([&c] { return waitpid(c.pid, nullptr, WNOHANG) == c.pid; }, 2000, 10);
    // The group has two seconds to act on sig. SIGKILL cannot be caught, so the blocking wait that
    // follows it comes to an end.
    if (!ended) {
        kill(-c.pid, SIGKILL);
        waitpid(c.pid, nullptr, 0);
    }
    if (c.out >= 0) close(c.out);
    c = ChildProcess{};
}

bool childAlive(const ChildProcess& c) {
    // An ended child is reaped by this very call; later calls get -1 from waitpid, so the answer
    // stays false.
    return c.pid > 0 && waitpid(c.pid, nullptr, WNOHANG) == 0;
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs, int stepMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Asked before the clock is read, so even a timeout of 0 gets one try, and one more
        // follows the last sleep.
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
    }
}
