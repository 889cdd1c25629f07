/*
 * Points standard error at a log file while the program runs and puts it back afterwards.
 * redirectErrorsToLog keeps a duplicate of the original descriptor in savedErrors, which also
 * marks the redirection as active, and restoreErrors uses it up. Where no log can be opened, the
 * messages go to /dev/null.
 */
#include "platform/real/process/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/log.h"
#include "platform/safe_open.h"

namespace {

int savedErrors = -1;

std::string stateDirectory() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return std::string(state) + "/zam-morse";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') return {};
    return std::string(home) + "/.local/state/zam-morse";
}

// mkdir -p
void makeDirectories(const std::string& path) {
    // Starts past the leading slash, so /a/b makes /a here and /a/b below. Failures are ignored,
    // since a directory that exists already is one.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0755);
    mkdir(path.c_str(), 0755);
}

int openLog() {
    const std::string dir = stateDirectory();
    if (!dir.empty()) {
        makeDirectories(dir);
        const std::string path = dir + "/zam-morse.log";
        // A FIFO or device of that name would block the start or take the messages; a link
        // would have its target emptied.
        const OpenedFile log = createRegularFile(path, LinkAtPath::refuse);
        if (log.fd >= 0) return log.fd;
        if (log.error == ELOOP)
            logLine("the log " + path +
                    " is a symbolic link and is left alone; this run keeps no log.");
    }
    return open("/dev/null", O_WRONLY | O_CLOEXEC);
}

}  // namespace

void redirectErrorsToLog() {
    if (savedErrors >= 0) return;
    const int log = openLog();
    if (log < 0) return;
    // Numbered 3 or above, so the copy cannot land on a standard descriptor, and closed on exec.
    savedErrors = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    dup2(log, STDERR_FILENO);
    close(log);
}

void restoreErrors() {
    if (savedErrors < 0) return;
    dup2(savedErrors, STDERR_FILENO);
    close(savedErrors);
    savedErrors = -1;
}
