/*
 * Stores a text and its sending speed as a file of 16-bit words and reads it back. Characters are
 * squared and shifted on writing, and a square root undoes this on reading. Errors are not
 * returned: they stay pending in the file layer, where they stop the reading loops, and the caller
 * must report them before using the result. The order of the four leading words has to be the same
 * in the writer and the reader.
 */
#include "texts/code_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "base/settings.h"
#include "platform/files.h"
#include "platform/nearest.h"

namespace {

std::int16_t within(std::int16_t value, int low, int high) {
    return static_cast<std::int16_t>(std::clamp<int>(value, low, high));
}

void readCodedLine(WordFile& file, TextLine& line) {
    const std::int16_t length = readWord(file);
    if (diskErrorPending()) return;
    // Checked before any character is read, so a damaged length can neither overfill the line nor
    // swallow the words that follow.
    if (length < 0 || length > textLineLength) {
        raiseDiskError(dosReadFault);
        return;
    }
    for (int k = 0; k < length; ++k) {
        const std::int16_t word = readWord(file);
        if (diskErrorPending()) return;
        const std::optional<unsigned char> c = decodeCodeWord(word);
        if (!c) {
            raiseDiskError(dosReadFault);
            return;
        }
        line.append(static_cast<char>(*c));
    }
}

}  // namespace

std::int16_t codeCharacter(unsigned char c) {
    int code = c;
    if (code < firstCodedCharacter || code > lastCodedCharacter) code = ' ';
    if (code >= 'a' && code <= 'z') code = code - 'a' + 'A';
    // For 'a', turned into 'A' (65), this is 4225 - 4711 = -486. The ends of the range, 30 and
    // 154, give -3811 and 19005.
    return static_cast<std::int16_t>(code * code - codeOffset);
}

std::optional<unsigned char> decodeCodeWord(std::int16_t word) {
    const int square = word + codeOffset;
    // A negative number has no real square root, so it is refused before the call.
    if (square < 0) return std::nullopt;
    // Rounding also accepts words close to a true square: -485 gives 4226, whose root still rounds
    // to 65.
    const int code = nearest(std::sqrt(static_cast<double>(square)));
    if (code < firstCodedCharacter || code > lastCodedCharacter) return std::nullopt;
    return static_cast<unsigned char>(code);
}

std::string codeFileName(std::string_view textName) {
    const std::size_t dot = textName.rfind('.');
    // Without a dot, rfind gives npos and substr takes the whole name, so "LETTER" becomes
    // "LETTER.COD".
    return std::string(textName.substr(0, dot)) + ".COD";
}

bool hasCodeExtension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view extension = name.substr(dot);
    const std::string_view wanted = ".COD";
    // Comparing both ranges to their ends also compares their lengths, so ".CODE" and ".CO" do not
    // match.
    return std::equal(
        extension.begin(), extension.end(), wanted.begin(), wanted.end(),
        [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
}

void writeCodeFile(const std::string& name, const CodeFile& code) {
    WordFile file;
    createWordFile(file, name);
    for (const std::int16_t word :
         {code.dotUnit, code.speedCpm, code.letterSpace, code.speedStep}) {
        writeWord(file, word);
    }
    // Empty lines are written too, as a length of 0, because the reader expects all 15; an empty
    // text takes 4 + 15 words.
    for (int i = 1; i <= textBufferLines; ++i) {
        const TextLine& line = code.lines[i];
        writeWord(file, static_cast<std::int16_t>(line.size()));
        for (const char c : line.str())
            writeWord(file, codeCharacter(static_cast<unsigned char>(c)));
    }
    closeWordFile(file);
}

CodeFile readCodeFile(const std::string& name) {
    CodeFile code;
    WordFile file;
    openWordFileForReading(file, name);
    code.dotUnit = readWord(file);
    // The clamp applies even after a failed read, so a speed in range does not show that the file
    // was good.
    code.speedCpm = within(readWord(file), minSpeedCpm, maxSpeedCpm);
    code.letterSpace = within(readWord(file), minLetterSpaceEditor, maxLetterSpace);
    code.speedStep = within(readWord(file), minSpeedStep, maxSpeedStep);
    for (int i = 1; i <= textBufferLines && !diskErrorPending(); ++i)
        readCodedLine(file, code.lines[i]);
    closeWordFile(file);
    return code;
}
