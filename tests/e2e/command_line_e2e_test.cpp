#include <gtest/gtest.h>

#include <string>

#include "e2e/e2e_support.h"

namespace {

const std::string usageLine =
    "Usage: zam-morse [-h | --help | -V | --version |\n"
    "                  --progress [--since YYYY-MM-DD] [--characters | --fist] [--tsv]]\n";
const std::string progressUsage =
    "Usage: zam-morse --progress [--since YYYY-MM-DD] [--characters | --fist] [--tsv]\n";

struct CommandCase {
    const char* arguments;
    int status;
    const char* outputStart;  // what standard output begins with
    std::string errors;       // standard error, whole
};

}  // namespace

// The options the built program knows, short and long, and what an unknown one gets: one line
// naming it and the usage on standard error, nothing on standard output.
TEST(CommandLine, OptionsAnswerOnTheRightStreamWithTheRightStatus) {
    const CommandCase cases[] = {
        {"--help", 0, "Usage: zam-morse [-h | --help", ""},
        {"-h", 0, "Usage: zam-morse [-h | --help", ""},
        {"--version", 0, "zam-morse 3.60 (", ""},
        {"-V", 0, "zam-morse 3.60 (", ""},
        {"--bogus", 2, "", "zam-morse: unknown option: --bogus\n" + usageLine},
        {"-x extra", 2, "", "zam-morse: unknown option: -x\n" + usageLine},
        {"help", 2, "", "zam-morse: unknown option: help\n" + usageLine},
        {"--progress --week", 2, "", "zam-morse: unknown option: --week\n" + progressUsage},
        {"--progress --since", 2, "", "zam-morse: --since wants a date as YYYY-MM-DD\n"},
    };
    Terminal folder;  // only its empty directory
    for (const CommandCase& c : cases) {
        const CommandResult result = runProgramCommand(folder.dir(), c.arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments;
        EXPECT_EQ(result.output.rfind(c.outputStart, 0), 0u)
            << c.arguments << ": " << result.output;
        if (c.status != 0) {
            EXPECT_EQ(result.output, "") << c.arguments;
        }
        EXPECT_EQ(result.errors, c.errors) << c.arguments;
    }
    EXPECT_EQ(runProgramCommand(folder.dir(), "-h").output,
              runProgramCommand(folder.dir(), "--help").output);
}
