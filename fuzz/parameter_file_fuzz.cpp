// Any bytes as vidarivo.par: the load never crashes, never leaves a speed or timing factor
// the divisions cannot take, and what it loaded saves and loads back to the same file.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "base/program_state.h"
#include "base/settings.h"
#include "fuzz_machine.h"
#include "storage/parameter_file.h"

namespace {

std::string fileBytes(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void checkSettingsSound() {
    FUZZ_CHECK(settings.formatVersion == currentFormatVersion);
    FUZZ_CHECK(settings.speedCpm >= minSpeedCpm && settings.speedCpm <= maxSpeedCpm);
    FUZZ_CHECK(settings.timingFactor >= minTimingFactor &&
               settings.timingFactor <= maxTimingFactor);
    recomputeDotUnit();
    FUZZ_CHECK(settings.dotUnit >= 0);  // 0 where the editors allow it too (factor 100, 300 cpm)
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const InTemporaryDirectory inTemporaryDirectory;
    try {
        fuzzMachine().reset();
        writeBytes(parameterFileName, data, size);
        loadParameters();
        checkSettingsSound();

        saveParameters();
        FUZZ_CHECK(fileStatus == 0);
        const std::string first = fileBytes(parameterFileName);
        loadParameters();
        FUZZ_CHECK(fileStatus == 0);
        checkSettingsSound();
        saveParameters();
        FUZZ_CHECK(fileBytes(parameterFileName) == first);
    } catch (const FuzzStop&) {
    }
    return 0;
}
