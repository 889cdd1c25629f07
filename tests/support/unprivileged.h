// Runs a piece of a test as an unprivileged user in a child process, so that access rights
// (a read-only directory) hold even when the tests run as root.
#pragma once

#include <functional>

// Returns the child's exit status (the body's result, 0..255), or -1 when no child could run.
int runUnprivileged(const std::function<int()>& body);
