// Any code text and copy, split at the first byte 0: the error count stays within the stream,
// a copy equal to the code has no errors, and a copy that only leaves out one space of the
// code is forgiven.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_machine.h"
#include "texts/verifier.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string_view code = input.substr(0, split);
    const std::string_view copy =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    const int errors = countCopyErrors(code, copy);
    FUZZ_CHECK(errors >= 0 && errors <= streamLength);
    FUZZ_CHECK(countCopyErrors(code, code) == 0);
    FUZZ_CHECK(!verdictLine(errors).empty());

    const std::size_t space = code.find(' ');
    if (space != std::string_view::npos && code.size() <= streamLength) {
        std::string spaceLeftOut(code);
        spaceLeftOut.erase(space, 1);
        FUZZ_CHECK(countCopyErrors(code, spaceLeftOut) == 0);
    }
    return 0;
}
