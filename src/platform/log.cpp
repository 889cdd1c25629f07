/*
 * Joins prefix, text and line feed in one string, so one write call carries the message.
 */
#include "platform/log.h"

#include <unistd.h>

#include <string>

namespace {

constexpr std::string_view logPrefix = "zam-morse: ";

}  // namespace

void logLine(std::string_view text) {
    std::string line(logPrefix);
    line.append(text);
    line.push_back('\n');
    (void)!write(STDERR_FILENO, line.data(), line.size());
}
