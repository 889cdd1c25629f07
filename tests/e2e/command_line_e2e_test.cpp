/*
 * Runs the built program with one set of arguments after another and checks exit status, standard
 * output and standard error separately. The usage text is cut out of the program's own --help
 * output first, and the error cases are then compared with it, so the wording of the usage is not
 * repeated here.
 */
#include <gtest/gtest.h>

#include <string>

#include "e2e/e2e_support.h"

namespace {

struct CommandCase {
    const char* arguments;
    int status;
    const char* outputStart;  // what standard output begins with
    std::string errors;       // standard error, whole; "usage" stands for the help's usage lines
};

// Kept apart from the cases because the real usage text is known only once the program has run;
// the loop below puts it in place of this mark.
const std::string usageMark = "usage";

}  // namespace

// The options the built program knows, short and long, and what an unknown one gets: one line
// naming it and the usage (the help's first lines) on standard error, nothing on standard
// output.
TEST(CommandLine, OptionsAnswerOnTheRightStreamWithTheRightStatus) {
    Terminal folder;  // only its empty directory
    const std::string help = runProgramCommand(folder.dir(), "--help").output;
    const std::string usage = help.substr(0, help.find("A Morse-code trainer"));
    // rfind with position 0 looks only at the start of the string, so a result of 0 means "begins
    // with". The check also keeps an empty usage from reaching the comparisons below.
    ASSERT_EQ(usage.rfind("Usage: zam-morse [-h | --help | -V | --version]\n", 0), 0u) << help;
    std::size_t lineStart = 0;
    // Measures the lines that end in a newline, in bytes and without the newline itself; 80 is
    // still allowed.
    for (std::size_t end; (end = help.find('\n', lineStart)) != std::string::npos;
         lineStart = end + 1)
        EXPECT_LE(end - lineStart, 80u) << help.substr(lineStart, end - lineStart);
    // In "-x extra" just the first unknown word is named. The missing date after --since gets its
    // message alone, without the usage.
    const CommandCase cases[] = {
        {"--help", 0, "Usage: zam-morse [-h | --help", ""},
        {"-h", 0, "Usage: zam-morse [-h | --help", ""},
        {"--version", 0, "zam-morse 3.60 (", ""},
        {"-V", 0, "zam-morse 3.60 (", ""},
        {"--bogus", 2, "", "zam-morse: unknown option: --bogus\n" + usageMark},
        {"-x extra", 2, "", "zam-morse: unknown option: -x\n" + usageMark},
        {"help", 2, "", "zam-morse: unknown option: help\n" + usageMark},
        {"--progress --since", 2, "", "zam-morse: --since wants a date as YYYY-MM-DD\n"},
    };
    for (const CommandCase& c : cases) {
        const CommandResult result = runProgramCommand(folder.dir(), c.arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments;
        EXPECT_EQ(result.output.rfind(c.outputStart, 0), 0u)
            << c.arguments << ": " << result.output;
        if (c.status != 0) {
            EXPECT_EQ(result.output, "") << c.arguments;
        }
        // A copy is changed because the cases are const. Expected texts that do not end in the
        // mark, the empty ones among them, are compared as they stand.
        std::string errors = c.errors;
        if (errors.ends_with(usageMark))
            errors.replace(errors.size() - usageMark.size(), usageMark.size(), usage);
        EXPECT_EQ(result.errors, errors) << c.arguments;
    }
    EXPECT_EQ(runProgramCommand(folder.dir(), "-h").output, help);
    const CommandResult both = runProgramCommand(folder.dir(), "--progress --characters --fist");
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(both.output, "");
    EXPECT_EQ(both.errors.rfind("zam-morse: --characters and --fist each show one part alone", 0),
              0u)
        << both.errors;
    // Once --progress is given, an unknown option is answered with the usage of --progress and not
    // with the general one.
    const CommandResult progress = runProgramCommand(folder.dir(), "--progress --week");
    EXPECT_EQ(progress.status, 2);
    EXPECT_EQ(progress.output, "");
    EXPECT_EQ(
        progress.errors.rfind("zam-morse: unknown option: --week\nUsage: zam-morse --progress ", 0),
        0u)
        << progress.errors;
}
