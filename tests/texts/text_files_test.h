// Small helpers for the texts tests: files written byte for byte in the test's directory.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

inline void writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string fileBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::int16_t> fileWords(const std::string& name) {
    const std::string bytes = fileBytes(name);
    std::vector<std::int16_t> words;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        words.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                  (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    return words;
}

inline void writeWords(const std::string& name, const std::vector<std::int16_t>& words) {
    std::string bytes;
    for (const std::int16_t w : words) {
        bytes.push_back(static_cast<char>(w & 0xFF));
        bytes.push_back(static_cast<char>((static_cast<std::uint16_t>(w) >> 8) & 0xFF));
    }
    writeFile(name, bytes);
}
