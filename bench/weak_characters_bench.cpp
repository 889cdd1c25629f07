// Weak characters come more often: the group generator, as random groups and typed copy run
// it, with a character record in which Q and X were wrong half of their last 50 times and every
// other letter always right.
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>

#include "base/exercise_settings.h"
#include "base/program_state.h"
#include "base/settings.h"
#include "bench.h"
#include "progress/character_record.h"
#include "sending/group_generator.h"

namespace {

constexpr const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr const char* weakOnes = "QX";
constexpr int recordedTimes = 50;

// Grades Q and X wrong on even passes: i = 0, 2 ... 48 gives 25 errors in 50. 'E' can stand for a
// wrong answer because it is neither of the two weak letters.
void writeRecord() {
    BenchMachine m;
    resetProgram(m);
    ExerciseCharacters tallies;
    for (const char* c = letters; *c != 0; ++c) {
        const bool weak = std::string_view(weakOnes).find(*c) != std::string_view::npos;
        for (int i = 0; i < recordedTimes; ++i)
            addGradedCharacter(tallies, *c, weak && i % 2 == 0 ? 'E' : *c);
    }
    recordCharacters(ExerciseKind::typedCopy, tallies);
    setMachine(nullptr);
}

struct Counts {
    std::array<long long, 256> of{};
    long long total = 0;
};

// Repeats whole runs until the total reaches the wanted number, so the result usually overshoots
// by part of the last run. Both settings step through the same times of day, which keeps the two
// counts comparable.
Counts generate(bool favoured, int characters) {
    Counts counts;
    for (int run = 0; counts.total < characters; ++run) {
        BenchMachine m;
        resetProgram(m);
        // Each run has its own start time: run 61 begins at 9:01:01.
        m.setTimeOfDay(9, run / 60, run % 60);
        exerciseSettings.weakCharactersOften = favoured ? 1 : 0;
        charPool = letters;
        primaryStrength = 0;
        settings.groupCharCount = 900;
        settings.fiveGroups = true;
        clearTextBuffer();
        generateGroups();
        for (int line = 1; line <= textBufferLines; ++line) {
            for (char c : textBuffer[line].str()) {
                if (c == ' ') continue;
                // The cast keeps the index within 0 to 255 where char is signed.
                ++counts.of[static_cast<unsigned char>(c)];
                ++counts.total;
            }
        }
        // The machine lives only for this pass, so it is uninstalled before it is destroyed.
        setMachine(nullptr);
    }
    return counts;
}

// The divisors 2 and 24 are the sizes of the weak and remaining sets and must change with the
// letter constants. An even spread of 10000 characters gives about 385 for both averages, a ratio
// of 1.00.
void printCounts(const char* label, const Counts& counts) {
    double weak = 0, others = 0;
    // No letter can exceed the total, so it serves as the starting minimum.
    long long fewest = counts.total;
    for (const char* c = letters; *c != 0; ++c) {
        const long long n = counts.of[static_cast<unsigned char>(*c)];
        if (std::string_view(weakOnes).find(*c) != std::string_view::npos) {
            weak += double(n) / 2;
        } else {
            others += double(n) / 24;
            fewest = std::min(fewest, n);
        }
    }
    printFigure(label,
                "Q, X " + fixed(weak, 0) + " each, others " + fixed(others, 0) + " on average (" +
                    fixed(weak / others, 2) + "x)",
                "fewest of the others " + std::to_string(fewest) + " in " +
                    std::to_string(counts.total) +
                    " characters  (target when on: 2x or more, none 0)");
}

}  // namespace

void benchWeakCharacters(const BenchOptions& options) {
    const int characters = options.shortRun ? 1800 : 10000;
    printSection("Weak characters: " + std::to_string(characters) +
                 " generated characters or more, pool A-Z, Q and X wrong 25 of their last 50");
    const std::filesystem::path dir = std::filesystem::path(options.workDir) / "weak-characters";
    std::filesystem::create_directories(dir);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    // The record's name is relative, hence the change of directory first. Removing an old record
    // keeps earlier results out of the 50 answers per letter, and both measurements then follow
    // the one record written here.
    std::filesystem::remove(characterRecordFileName);
    writeRecord();
    printCounts("setting off", generate(false, characters));
    printCounts("setting on", generate(true, characters));
    std::filesystem::current_path(before);
}
