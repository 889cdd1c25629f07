// Assertions of the end-to-end tests: what the screen shows, with the screen in the failure.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "e2e/e2e_support.h"

// The screen holds the text before the timeout; a failure carries the screen as it stood.
inline ::testing::AssertionResult shows(
    Terminal& t, const std::string& text,
    std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    if (t.waitFor(text, timeout)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the screen does not show \"" << text << "\":\n"
                                         << t.screenText();
}
