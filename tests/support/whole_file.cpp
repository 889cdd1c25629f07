/*
 * Reads and writes files in binary mode, so line ends and control bytes pass through unchanged.
 */
#include "support/whole_file.h"

#include <fstream>
#include <iterator>

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool writeWholeFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing first lets an error in the buffered output show in the result.
    return static_cast<bool>(out.flush());
}
