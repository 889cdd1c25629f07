/*
 * Text goes out through stdio and is flushed after each call, so it appears at once even in a pipe
 * or file.
 */
#include "platform/standard_streams.h"

#include <unistd.h>

#include <cstdio>

void writeStandardOutput(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

bool standardOutputIsTerminal() {
    return isatty(STDOUT_FILENO) == 1;
}

void writeStandardErrorLine(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}
