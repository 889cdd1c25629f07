// Loading texts that do not fit the text buffer: a first line of a gigabyte (a sparse file, so
// the disk holds almost nothing) is cut to 80 characters while it is read; the figures are
// the time the load takes and how much the process's peak memory grows. And the chooser's
// search of a directory with more names than its list holds.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/program_state.h"
#include "bench.h"
#include "platform/files.h"
#include "texts/file_chooser.h"
#include "texts/text_loader.h"

namespace {

long peakMemoryKb() {
    std::ifstream status("/proc/self/status");
    std::string word;
    long kb = 0;
    while (status >> word)
        if (word == "VmHWM:") status >> kb;
    return kb;
}

bool writeSparseLine(const std::string& path, off_t length) {
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0) return false;
    const std::string start(80, 'x');
    const bool ok = pwrite(fd, start.data(), start.size(), 0) == 80 &&
                    pwrite(fd, "y\nnext line\n", 12, length) == 12;
    close(fd);
    return ok;
}

void benchLongLine(const BenchOptions& options) {
    const off_t length = options.shortRun ? (off_t(1) << 26) : (off_t(1) << 30);
    const std::string path = options.workDir + "/long-line.txt";
    if (!writeSparseLine(path, length)) {
        printNote("no sparse file could be written in " + options.workDir);
        return;
    }
    BenchMachine m;
    resetProgram(m);
    const long before = peakMemoryKb();
    const std::int64_t start = monotonicNs();
    TextFile file;
    openTextFile(file, path);
    readTextLines(file);
    closeTextFile(file);
    const double seconds = double(monotonicNs() - start) / 1e9;
    const bool loaded =
        takeDiskError() == 0 && textBuffer[1].size() == 80 && textBuffer[2] == "next line";
    printFigure("first line of " + std::to_string(length >> 20) + " MiB, loaded",
                fixed(seconds * 1000, 0) + " ms",
                fixed(double(length) / (1 << 20) / seconds, 0) + " MiB/s");
    printFigure(
        "peak memory growth", std::to_string(peakMemoryKb() - before) + " KiB",
        loaded ? "lines 1 and 2 as expected  (target: bounded, not the line)" : "LOAD WRONG");
    std::filesystem::remove(path);
    setMachine(nullptr);
}

void benchFileSearch(const BenchOptions& options) {
    const int names = options.shortRun ? 2000 : 20000;
    const std::string dir = options.workDir + "/many";
    std::filesystem::create_directories(dir);
    for (int i = names; i > 0; --i) std::ofstream(dir + "/t" + std::to_string(i) + ".klr");
    const std::int64_t start = monotonicNs();
    const std::size_t listed = findFiles(dir + "/*.KLR", fileListSlots).size();
    printFigure("chooser search of " + std::to_string(names) + " names",
                fixed(double(monotonicNs() - start) / 1e6, 1) + " ms",
                std::to_string(listed) + " listed, the first of the sorted order");
    std::filesystem::remove_all(dir);
}

}  // namespace

void benchTextFiles(const BenchOptions& options) {
    printSection("Text files: a gigabyte line, a crowded directory");
    benchLongLine(options);
    benchFileSearch(options);
}
