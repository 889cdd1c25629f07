// Any bytes as a code file: the reader never crashes, keeps the speed settings within the
// editors' ranges, and a file it read without error writes and reads back to the same file.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "base/settings.h"
#include "fuzz_machine.h"
#include "platform/files.h"
#include "texts/code_file.h"

namespace {

constexpr const char* codeFile = "TEXT.COD";

std::string fileBytes(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void checkSound(const CodeFile& code) {
    FUZZ_CHECK(code.speedCpm >= minSpeedCpm && code.speedCpm <= maxSpeedCpm);
    FUZZ_CHECK(code.letterSpace >= minLetterSpaceEditor && code.letterSpace <= maxLetterSpace);
    FUZZ_CHECK(code.speedStep >= minSpeedStep && code.speedStep <= maxSpeedStep);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const InTemporaryDirectory inTemporaryDirectory;
    try {
        fuzzMachine().reset();
        writeBytes(codeFile, data, size);
        const CodeFile code = readCodeFile(codeFile);
        checkSound(code);
        if (takeDiskError() != 0) return 0;

        writeCodeFile(codeFile, code);
        FUZZ_CHECK(takeDiskError() == 0);
        const std::string first = fileBytes(codeFile);
        const CodeFile again = readCodeFile(codeFile);
        FUZZ_CHECK(takeDiskError() == 0);
        checkSound(again);
        writeCodeFile(codeFile, again);
        FUZZ_CHECK(fileBytes(codeFile) == first);
    } catch (const FuzzStop&) {
    }
    return 0;
}
