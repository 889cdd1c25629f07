// zam_bench: prints the performance figures of the program. Figures only, never pass or fail:
// the targets are printed beside them.
//   zam_bench [--short] [--binary PATH] [NAME...]   NAME: keying pacing decoder program generator
//   texts fist progress sidetone weak paddles band beside fistreport
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench.h"
#include "support/scratch_dir.h"

#ifndef ZAM_BINARY
#define ZAM_BINARY ""
#endif

namespace {

struct Benchmark {
    const char* name;
    void (*run)(const BenchOptions&);
};

constexpr Benchmark benchmarks[] = {
    {"keying", benchKeying},       {"pacing", benchPacing},         {"decoder", benchDecoder},
    {"program", benchProgram},     {"generator", benchGenerator},   {"texts", benchTextFiles},
    {"fist", benchFist},           {"progress", benchProgress},     {"sidetone", benchSideTone},
    {"weak", benchWeakCharacters}, {"paddles", benchPaddles},       {"band", benchBand},
    {"beside", benchBesideCwcp},   {"fistreport", benchFistReport},
};

std::string cpuModel() {
    std::ifstream in("/proc/cpuinfo");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    return "unknown";
}

void printMachine() {
    utsname u{};
    uname(&u);
    std::printf("ZAM-Morse benchmarks\n");
    std::printf("  machine: %ld cores (nproc), %s, %s %s\n", sysconf(_SC_NPROCESSORS_ONLN),
                cpuModel().c_str(), u.sysname, u.release);
}

bool wanted(const BenchOptions& options, const char* name) {
    if (options.only.empty()) return true;
    for (const std::string& n : options.only)
        if (n == name) return true;
    return false;
}

// The tools measured beside the program (ebook2cw keeps ~/.ebook2cw/) and the program itself
// write into a home of the run's own, never the user's; a sound client without a runtime
// folder would leave its pulse-* folder in TMPDIR.
void useTemporaryHome(const std::string& workDir) {
    const std::string home = workDir + "/home";
    const std::string runtime = workDir + "/runtime";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    for (const char* variable :
         {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        unsetenv(variable);
}

}  // namespace

int main(int argc, char** argv) {
    BenchOptions options;
    options.binary = ZAM_BINARY;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--short") == 0) {
            options.shortRun = true;
        } else if (std::strcmp(argv[i], "--binary") == 0 && i + 1 < argc) {
            options.binary = argv[++i];
        } else if (argv[i][0] == '-') {
            std::fprintf(stderr, "usage: zam_bench [--short] [--binary PATH] [NAME...]\n");
            return 2;
        } else {
            options.only.push_back(argv[i]);
        }
    }
    options.workDir = makeScratchDir("zam-bench");
    if (options.workDir.empty()) {
        std::perror("mkdtemp");
        return 1;
    }
    useTemporaryHome(options.workDir);
    if (wanted(options, "program") && access(options.binary.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "zam_bench: the program to measure is missing: %s\n",
                     options.binary.empty() ? "(no --binary)" : options.binary.c_str());
        std::filesystem::remove_all(options.workDir);
        return 1;
    }
    printMachine();
    if (options.shortRun) std::printf("  --short: each benchmark briefly; the figures are rough\n");
    // The program's code writes its files (the practice history) in the current directory.
    const std::filesystem::path startDirectory = std::filesystem::current_path();
    std::filesystem::current_path(options.workDir);
    for (const Benchmark& b : benchmarks)
        if (wanted(options, b.name)) b.run(options);
    std::filesystem::current_path(startDirectory);
    std::error_code ignored;
    std::filesystem::remove_all(options.workDir, ignored);
    return 0;
}
