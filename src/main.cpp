// zam-morse: picks the real machine and runs the program.
#include <cstdio>
#include <cstring>

#include "band/band_conditions.h"
#include "base/screen_frame.h"
#include "platform/installation.h"
#include "platform/real/real_machine.h"
#include "progress/progress_view.h"
#include "shell/start.h"

namespace {

void printHelp() {
    std::puts(
        "Usage: zam-morse [--help | --version | --progress [--since YYYY-MM-DD] [--tsv]]\n"
        "A Morse-code trainer for an 80 x 25 colour terminal.\n"
        "Run it in the directory that holds vidarivo.par, your texts and code files.\n"
        "--progress prints your progress from the practice history of this directory\n"
        "(.zam-morse-history.tsv): minutes per day, speed and errors per week, the\n"
        "characters missed most often; --since limits it, --tsv prints the weekly table.\n"
        "Settings of the installation: ~/.config/zam-morse/zam-morse.conf, or the\n"
        "environment: ZAM_MORSE_AUDIO (device | portaudio | wav:PATH | wav-fast:PATH |\n"
        "none), ZAM_MORSE_ACCESS_CODE, ZAM_MORSE_COM1..4, ZAM_MORSE_LPT1..2,\n"
        "ZAM_MORSE_PRINTER, ZAM_MORSE_CONFIG (another settings file).");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        if (std::strcmp(argv[1], "--version") == 0) {
            std::printf("zam-morse %s (%s)\n", ZAM_VERSION, versionText);
            return 0;
        }
        if (std::strcmp(argv[1], "--progress") == 0) return progressCommand(argc - 2, argv + 2);
        printHelp();
        return std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
    }
    if (!terminalUsable()) return 1;
    loadInstallationSettings();
    readBandEnvironment();  // before the screen takes over, so a bad value is seen
    auto realMachine = createRealMachine(installation());
    if (!realMachine) return 1;
    setMachine(realMachine.get());
    runProgram();
}
