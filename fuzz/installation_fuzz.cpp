// Any bytes as the installation settings file: read without a crash, every value cut to the
// longest line the reader keeps.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_machine.h"
#include "platform/installation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const InTemporaryDirectory inTemporaryDirectory;
    writeBytes("zam-morse.conf", data, size);
    setenv("ZAM_MORSE_CONFIG", "zam-morse.conf", 1);
    loadInstallationSettings();
    const InstallationSettings& s = installation();
    constexpr std::size_t longestLine = 4096;
    for (const std::string* value : {&s.audio, &s.accessCode, &s.comDevices[0], &s.comDevices[3],
                                     &s.lptDevices[1], &s.printer})
        FUZZ_CHECK(value->size() <= longestLine);
    return 0;
}
