// zam-morse: reads the options, then picks the real machine and runs the program.
#include <cstdio>
#include <cstring>
#include <string>

#include "band/band_conditions.h"
#include "base/screen_frame.h"
#include "platform/installation.h"
#include "platform/log.h"
#include "platform/real/real_machine.h"
#include "platform/standard_streams.h"
#include "progress/progress_view.h"
#include "shell/start.h"

namespace {

const char* const usage =
    "Usage: zam-morse [-h | --help | -V | --version]\n"
    "       zam-morse --progress [--since YYYY-MM-DD] [--characters | --fist] [--tsv]";

// Every line within 80 columns, the width the program is made for.
int printHelp(int, char**) {
    std::printf(
        "%s\n"
        "A Morse-code trainer for an 80 x 25 colour terminal.\n"
        "Run it in the directory that holds vidarivo.par, your texts and code files.\n"
        "--progress prints your progress from the practice history of this directory\n"
        "(.zam-morse-history.tsv): minutes per day, speed and errors per week, the\n"
        "characters missed most often, each character's accuracy; --since limits it,\n"
        "--tsv prints the weekly table, --characters the characters alone (with --tsv\n"
        "one line each, from .zam-morse-characters.tsv), --fist the keyer runs' sending\n"
        "figures alone (with --tsv one line a run, from .zam-morse-fist.tsv).\n"
        "Settings of the installation: ~/.config/zam-morse/zam-morse.conf, or the\n"
        "environment: ZAM_MORSE_AUDIO (device | portaudio | wav:PATH | wav-fast:PATH |\n"
        "none), ZAM_MORSE_ACCESS_CODE, ZAM_MORSE_COM1..4, ZAM_MORSE_LPT1..2,\n"
        "ZAM_MORSE_PRINTER, ZAM_MORSE_CONFIG (another settings file).\n"
        "Band conditions for one run: ZAM_MORSE_NOISE (off | -6..20 dB),\n"
        "ZAM_MORSE_FADING (off | slow | fast), ZAM_MORSE_STATIC and ZAM_MORSE_QRM\n"
        "(off | on); ZAM_MORSE_SEED fixes every random choice of a run.\n",
        usage);
    return 0;
}

int printVersion(int, char**) {
    std::printf("zam-morse %s (%s)\n", ZAM_VERSION, versionText);
    return 0;
}

int showProgress(int argc, char** argv) {
    // Drops the program name and --progress itself, so that the command sees its own options
    // alone: for "zam-morse --progress --tsv" it gets a count of 1 and "--tsv" as its first
    // argument.
    return progressCommand(argc - 2, argv + 2);
}

// One row of the option table. The handler gets main's full argc and argv, and what it returns
// becomes the exit status.
struct Option {
    const char* shortName;  // nullptr: none
    const char* longName;
    int (*run)(int argc, char** argv);
};

constexpr Option options[] = {
    {"-h", "--help", printHelp},
    {"-V", "--version", printVersion},
    {nullptr, "--progress", showProgress},
};

bool names(const Option& option, const char* argument) {
    // A missing short name must be ruled out before strcmp, which may not be given a null pointer.
    return std::strcmp(argument, option.longName) == 0 ||
           (option.shortName != nullptr && std::strcmp(argument, option.shortName) == 0);
}

constexpr int usageError = 2;

// Needs argc > 1, because argv[1] is read without a check. That argument alone selects the
// handler; later ones count only if the handler looks at them, as showProgress does.
int runOption(int argc, char** argv) {
    for (const Option& option : options)
        if (names(option, argv[1])) return option.run(argc, argv);
    logLine(std::string("unknown option: ") + argv[1]);
    writeStandardErrorLine(usage);
    return usageError;
}

}  // namespace

int main(int argc, char** argv) {
    // Options are served before the terminal check and before a machine exists, so help, version
    // and progress also work where the trainer itself could not run.
    if (argc > 1) return runOption(argc, argv);
    if (!terminalUsable()) return 1;
    // Must come before installation() is handed to createRealMachine, which builds the machine
    // from these settings.
    loadInstallationSettings();
    readBandEnvironment();  // before the screen takes over, so a bad value is seen
    auto realMachine = createRealMachine(installation());
    if (!realMachine) return 1;
    // setMachine gets a plain pointer while realMachine keeps the ownership, so realMachine has to
    // stay in scope until runProgram has returned.
    setMachine(realMachine.get());
    runProgram();
}
