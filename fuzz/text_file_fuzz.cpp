// Any bytes as a text file, UTF-8 or CP437, with any line endings and end-of-file characters:
// every line comes back cut to the length asked for, and plain ASCII lines come back as they
// were written.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/program_state.h"
#include "fuzz_machine.h"
#include "platform/files.h"
#include "texts/text_loader.h"

namespace {

constexpr const char* textFile = "text.klr";
constexpr int endOfFileCharacter = 26;
constexpr std::size_t lineLengths[] = {80, 1, 0, 15, 255};

// The lines of a file of printable ASCII, CR, LF and character 26 only, as the reader must give
// them; false for any other file.
bool plainLines(std::string_view bytes, std::size_t maxLength, std::vector<std::string>& lines) {
    std::string line;
    bool pending = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == endOfFileCharacter) break;
        if (c == '\n' || c == '\r') {
            lines.push_back(line.substr(0, maxLength));
            line.clear();
            pending = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            continue;
        }
        if (c < 32 || c > 126) return false;
        line.push_back(static_cast<char>(c));
        pending = true;
    }
    if (pending) lines.push_back(line.substr(0, maxLength));
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t maxLength = lineLengths[data[0] % std::size(lineLengths)];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const InTemporaryDirectory inTemporaryDirectory;
    try {
        fuzzMachine().reset();
        writeBytes(textFile, data + 1, size - 1);
        TextFile file;
        openTextFile(file, textFile);
        std::vector<std::string> lines;
        while (!textFileAtEnd(file)) {
            lines.push_back(readTextLine(file, maxLength));
            FUZZ_CHECK(lines.back().size() <= maxLength);
            FUZZ_CHECK(lines.size() <= bytes.size());  // every line takes at least one byte
        }
        closeTextFile(file);
        FUZZ_CHECK(!diskErrorPending());
        std::vector<std::string> expected;
        if (plainLines(bytes, maxLength, expected)) FUZZ_CHECK(lines == expected);

        // The text loader holds the first 15 lines, each cut to 80 characters.
        openTextFile(file, textFile);
        readTextLines(file);
        closeTextFile(file);
        const bool rejected = takeDiskError() != 0;  // a file holding character 0 is no text
        for (int i = 1; i <= textBufferLines; ++i) {
            FUZZ_CHECK(textBuffer[i].size() <= textLineLength);
            if (rejected || maxLength != textLineLength) continue;
            const std::size_t index = static_cast<std::size_t>(i - 1);
            FUZZ_CHECK(textBuffer[i] == (index < lines.size() ? lines[index] : std::string()));
        }
    } catch (const FuzzStop&) {
    }
    return 0;
}
