/*
 * Feeds printer states, with the accepting-jobs flag and reasons as text, to the status mapping
 * and checks the resulting byte.
 */
#include "platform/real/printer/cups_printer.h"

#include <gtest/gtest.h>

namespace {

TEST(PrinterStatus, DestinationStateBecomesTheBiosStatusByte) {
    const struct {
        const char* name;
        std::optional<DestinationState> dest;
        // A stopped printer (5) or one refusing jobs gives 0x18. A paper reason adds 0x20, making
        // 0x38, even when the state is idle (3) or the reason comes second in the comma-separated
        // list.
        int status;
    } cases[] = {
        {"no server or no printer", std::nullopt, 0x30},
        {"idle", DestinationState{"3", "true", "none"}, 0x90},
        {"printing", DestinationState{"4", "true", "none"}, 0x90},
        {"stopped", DestinationState{"5", "true", "paused"}, 0x18},
        {"rejecting jobs", DestinationState{"3", "false", "none"}, 0x18},
        {"out of paper", DestinationState{"3", "true", "media-empty-error"}, 0x38},
        {"paper needed among others", DestinationState{"5", "true", "paused,media-needed"}, 0x38},
        {"other reasons", DestinationState{"3", "true", "toner-low-warning"}, 0x90},
    };
    for (const auto& c : cases) EXPECT_EQ(printerStatusOf(c.dest), c.status) << c.name;
}

}  // namespace
