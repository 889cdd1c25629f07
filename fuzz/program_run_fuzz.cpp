// The whole program on a damaged parameter file, driven by any keys: the start sequence with its
// fallbacks, every menu and dialogue the keys reach with the settings the file left, and the
// exit report. Input: two bytes giving the file's length, the file, then the keys.
#include <cstdint>
#include <string_view>

#include "base/program_state.h"
#include "fuzz_machine.h"
#include "shell/program_reset.h"
#include "shell/start.h"
#include "storage/parameter_file.h"

namespace {
constexpr std::size_t mostKeys = 200;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t fileLength = std::min<std::size_t>(data[0] | data[1] << 8, size - 2);
    const std::uint8_t* file = data + 2;
    const std::string_view keys(reinterpret_cast<const char*>(file + fileLength),
                                std::min(size - 2 - fileLength, mostKeys));
    const InTemporaryDirectory inTemporaryDirectory;
    try {
        FuzzMachine& fm = fuzzMachine();
        fm.reset(keys);
        fm.callBudget = 200'000;  // a menu polling for keys that never come ends soon
        resetProgramState();      // as before start-up
        writeBytes(parameterFileName, file, fileLength);
        runProgram();
    } catch (const FuzzStop&) {
    }
    return 0;
}
