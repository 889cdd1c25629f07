// The group generator's rejection sampling at its worst: 900 characters from a pool of one
// character, and with Zif keeping groups pure and limiting digit groups per line.
#include <algorithm>
#include <cstdio>

#include "base/program_state.h"
#include "base/settings.h"
#include "bench.h"
#include "sending/group_generator.h"

namespace {

struct GeneratorCase {
    const char* label;
    const char* pool;
    bool zif;
    int zifLimit;
};

constexpr GeneratorCase cases[] = {
    {"pool \"E\"", "E", false, 1},
    {"pool \"E\", Zif on (no digit: Zif falls away)", "E", true, 1},
    {"pool A-Z 0-9, Zif on, limit 1", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", true, 1},
    {"pool \"E5\", Zif on, limit 1", "E5", true, 1},
};

std::size_t producedCharacters() {
    std::size_t n = 0;
    for (int line = 1; line <= textBufferLines; ++line)
        for (char c : textBuffer[line].str()) n += c != ' ';
    return n;
}

}  // namespace

void benchGenerator(const BenchOptions& options) {
    printSection("Group generator: 900 characters, five-character groups");
    const int runs = options.shortRun ? 3 : 50;
    for (const GeneratorCase& c : cases) {
        std::vector<double> ms;
        std::size_t produced = 0;
        for (int i = 0; i < runs; ++i) {
            // Each run gets its own machine and a program reset, outside the timed span, so setup
            // cost stays out of the figures.
            BenchMachine m;
            resetProgram(m);
            charPool = c.pool;
            primaryChars.clear();
            primaryStrength = 0;
            settings.groupCharCount = 900;
            settings.fiveGroups = true;
            settings.digitGroups = c.zif;
            settings.digitGroupLimit = static_cast<std::int16_t>(c.zifLimit);
            // Emptied before the clock starts: leftover text would otherwise be counted by
            // producedCharacters().
            clearTextBuffer();
            const std::int64_t start = monotonicNs();
            generateGroups();
            ms.push_back(double(monotonicNs() - start) / 1e6);
            // Overwritten on each run, so the printed count is that of the last one.
            produced = producedCharacters();
            // Unset while m still exists, as m is destroyed at the end of this pass.
            setMachine(nullptr);
        }
        // Sorting puts the maximum last and the median at size / 2: index 1 of 3 runs, or index 25
        // of 50, the upper of the two middle values.
        std::sort(ms.begin(), ms.end());
        printFigure(c.label,
                    fixed(ms[ms.size() / 2], 3) + " ms median, " + fixed(ms.back(), 3) + " max",
                    std::to_string(produced) + " characters  (target under 5 ms)");
    }
}
