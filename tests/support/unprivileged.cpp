/*
 * Forks so that giving up root affects only the child, whose exit status carries the body's result
 * back.
 */
#include "support/unprivileged.h"

#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr uid_t nobodyId = 65534;
}

int runUnprivileged(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        // The group goes first, since setgid fails once root is gone.
        if (geteuid() == 0 && (setgid(nobodyId) != 0 || setuid(nobodyId) != 0)) _exit(254);
        _exit(body() & 0xFF);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}
