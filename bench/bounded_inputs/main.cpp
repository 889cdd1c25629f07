// Memory and time the program spends on hostile inputs: a text file of one 1 GiB line, a code
// file claiming 30000 characters in a line, a parameter file whose counts claim 32767
// characters, and a directory of 10000 matching files. Each case runs in a child process;
// the figures are its peak resident set (getrusage) and its wall time, printed beside an
// empty child's for comparison. Nothing is judged: the numbers are for reading.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/program_state.h"
#include "base/settings.h"
#include "platform/files.h"
#include "storage/parameter_file.h"
#include "support/fresh_program.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"
#include "texts/code_file.h"
#include "texts/file_chooser.h"
#include "texts/text_loader.h"

namespace {

constexpr std::int64_t gibibyte = 1LL << 30;

struct Figures {
    long peakKiB = 0;
    double seconds = 0;
    int status = -1;
};

// Runs the body in a child; its exit status says whether the result was right (0).
Figures measure(const std::function<int()>& body) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    Figures f;
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f.peakKiB = usage.ru_maxrss;
    f.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return f;
}

void startProgram(TestMachine& machine) {
    startFreshProgram(machine);
    machine.typeKeys("          ");  // for any disk-error report
}

void writeWords(const std::string& name, const std::vector<std::int16_t>& words) {
    std::ofstream out(name, std::ios::binary);
    for (std::int16_t w : words) {
        out.put(static_cast<char>(w & 0xFF));
        out.put(static_cast<char>((w >> 8) & 0xFF));
    }
}

// One line of 1 GiB, then a short one, streamed through a FIFO: nothing large touches the disk.
int hugeLine() {
    const std::string fifo = "huge.klr";
    if (mkfifo(fifo.c_str(), 0600) != 0) return 1;
    const pid_t writer = fork();
    if (writer == 0) {
        const int fd = open(fifo.c_str(), O_WRONLY);
        std::string block(1 << 20, 'a');
        for (std::int64_t written = 0; written < gibibyte; written += block.size()) {
            if (write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size()))
                _exit(1);
        }
        const std::string tail = "\r\nsecond line\n";
        _exit(write(fd, tail.data(), tail.size()) == static_cast<ssize_t>(tail.size()) ? 0 : 1);
    }
    TestMachine machine;
    startProgram(machine);
    TextFile file;
    openTextFile(file, fifo);
    readTextLines(file);
    closeTextFile(file);
    int status = 0;
    waitpid(writer, &status, 0);
    const bool right = !diskErrorPending() && textBuffer[1] == std::string(80, 'a') &&
                       textBuffer[2] == "second line" && textBuffer[3].empty();
    return right ? 0 : 2;
}

int longCodeLine() {
    std::vector<std::int16_t> words = {100, 60, 3, 0, 30000};
    words.insert(words.end(), 30000, codeCharacter('A'));
    writeWords("LONG.COD", words);
    TestMachine machine;
    startProgram(machine);
    const CodeFile code = readCodeFile("LONG.COD");
    // The claim is refused at once as a read error; nothing of the line is kept.
    return takeDiskError() == dosReadFault && code.lines[1].empty() ? 0 : 2;
}

int hugeParameterCounts() {
    std::vector<std::int16_t> words = {360};
    words.resize(29, 1);
    for (int string = 0; string < 10; ++string) {  // the punctuation set and nine lessons
        words.push_back(32767);
        words.insert(words.end(), 32767, 'E');
    }
    writeWords(parameterFileName, words);
    TestMachine machine;
    startProgram(machine);
    loadParameters();
    return fileStatus == 0 && lessonTable[9] == "EEEEEE" && settings.punctuationSet.size() == 20
               ? 0
               : 2;
}

void makeManyFiles() {
    mkdir("many", 0755);
    for (int i = 0; i < 10000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "many/T%05d.KLR", i);
        std::ofstream(name) << "x\n";
    }
}

int manyFiles() {
    const auto names = findFiles("many/*.klr", fileListSlots);
    return names.size() == fileListSlots && names.front() == "T00000.KLR" ? 0 : 2;
}

}  // namespace

int main() {
    const std::string dir = makeScratchDir("zam-bench");
    if (dir.empty() || chdir(dir.c_str()) != 0) return 1;

    struct Case {
        const char* name;
        int (*body)();
        void (*prepare)() = nullptr;  // not measured
    };
    const Case cases[] = {
        {"empty child (for comparison)", [] { return 0; }},
        {"text file, one line of 1 GiB (FIFO)", hugeLine},
        {"code file, a line claiming 30000 characters", longCodeLine},
        {"parameter file, counts of 32767 (590 KiB)", hugeParameterCounts},
        {"directory of 10000 matching files (chooser list)", manyFiles, makeManyFiles},
    };
    std::printf("%-50s %12s %10s  %s\n", "input", "peak RSS KiB", "seconds", "result");
    for (const Case& c : cases) {
        if (c.prepare) c.prepare();
        const Figures f = measure(c.body);
        std::printf(
            "%-50s %12ld %10.3f  %s\n", c.name, f.peakKiB, f.seconds,
            f.status == 0 ? "handled" : ("WRONG, status " + std::to_string(f.status)).c_str());
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return 0;
}
