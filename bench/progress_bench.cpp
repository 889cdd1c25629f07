// The progress view as a student runs it: the built program's `zam-morse --progress` (and
// `--progress --tsv`) on a history of a million lines, with its standard output going to a
// file. The figures are the wall time of the whole command and its peak memory (its VmHWM),
// beside the same command on a history of a thousand lines: a view that streams the file
// needs no more memory for the larger one; `zam-morse --version` shows what the program's
// libraries take before any of it.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench.h"
#include "progress/history.h"

namespace {

constexpr useconds_t pollIntervalUs = 200;

// The process's VmHWM once it runs the program (before its exec it is a copy of this one).
long programPeakMemoryKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string word, name;
    long kb = 0;
    while (status >> word) {
        if (word == "Name:") status >> name;
        if (word == "VmHWM:") status >> kb;
    }
    return name == "zam-morse" ? kb : 0;
}

struct CommandFigures {
    bool ran = false;
    double wallMs = 0;
    long peakKb = 0;
};

// Lines as the program writes them: a student's exercises spread over two years.
void writeHistory(const std::string& path, long lines) {
    static const char* const kinds[] = {
        "lesson\t3 new characters\t60\t12\t250\t250\t\t",
        "random groups\t\t72\t14\t300\t250\t\t",
        "text file\tqso1.klr\t66\t13\t600\t545\t\t",
        "verified copy\tlesson.COD\t\t\t320\t0\t7\tQYHH5ZÄ",
        "KA..AR timing\t\t48\t10\t40\t50\t2\t",
        "keyer run\t\t\t\t\t0\t\t",
    };
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << historyHeader;
    const long days = 2 * 365;
    char time[40];
    for (long i = 0; i < lines; ++i) {
        const long day = i * days / lines;
        const int year = 2025 + static_cast<int>(day / 365);
        const int dayOfYear = static_cast<int>(day % 365);
        std::snprintf(time, sizeof time, "%04d-%02d-%02dT%02ld:%02ld:00+01:00", year,
                      dayOfYear / 31 % 12 + 1, dayOfYear % 28 + 1, i / 60 % 24, i % 60);
        out << time << '\t' << kinds[i % std::size(kinds)] << '\n';
    }
}

CommandFigures runProgress(const std::string& binary, const std::string& dir,
                           const std::vector<const char*>& arguments) {
    CommandFigures f;
    const std::int64_t start = monotonicNs();
    const pid_t child = fork();
    if (child < 0) return f;
    if (child == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        const int out = open("view.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0) _exit(127);
        dup2(out, STDOUT_FILENO);
        std::vector<char*> argv{const_cast<char*>(binary.c_str())};
        for (const char* a : arguments) argv.push_back(const_cast<char*>(a));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    // The peak resident set of the program itself, read while it runs, until it has ended.
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) break;
        if (ended < 0) return f;
        f.peakKb = std::max(f.peakKb, programPeakMemoryKb(child));
        usleep(pollIntervalUs);
    }
    f.wallMs = double(monotonicNs() - start) / 1e6;
    f.ran = WIFEXITED(status) && WEXITSTATUS(status) == 0 && f.peakKb > 0;
    return f;
}

std::string sizeText(const std::string& path) {
    return fixed(double(std::filesystem::file_size(path)) / (1 << 20), 1) + " MiB";
}

}  // namespace

void benchProgress(const BenchOptions& options) {
    printSection("Progress view: zam-morse --progress, built program, output to a file");
    if (options.binary.empty() || !std::filesystem::exists(options.binary)) {
        printNote("the built program is missing");
        return;
    }
    // The program's libraries alone: the floor under every peak below.
    const CommandFigures floor = runProgress(options.binary, options.workDir, {"--version"});
    printFigure("zam-morse --version, for comparison", fixed(floor.wallMs, 0) + " ms",
                "peak " + std::to_string(floor.peakKb) + " KiB");
    const long large = options.shortRun ? 100'000 : 1'000'000;
    const long small = 1'000;
    for (const long lines : {small, large}) {
        const std::string dir = options.workDir + "/progress-" + std::to_string(lines);
        std::filesystem::create_directories(dir);
        const std::string history = dir + "/" + historyFileName;
        writeHistory(history, lines);
        for (const bool tsv : {false, true}) {
            std::vector<const char*> arguments{"--progress"};
            if (tsv) arguments.push_back("--tsv");
            const CommandFigures f = runProgress(options.binary, dir, arguments);
            const std::string what = std::to_string(lines) + " lines (" + sizeText(history) + ")" +
                                     (tsv ? ", --tsv" : "");
            if (!f.ran) {
                printFigure(what, "FAILED");
                continue;
            }
            printFigure(what, fixed(f.wallMs, 0) + " ms",
                        "peak " + std::to_string(f.peakKb) + " KiB" +
                            (lines == large ? "  (target: about 1 s, memory as for 1000)" : ""));
        }
        std::filesystem::remove_all(dir);
    }
}
