/*
 * Converts text between CP437 bytes and UTF-8, with Unicode code points as the step in between.
 * decodeUtf8 and appendUtf8 handle the UTF-8 side, while the glyph tables, indexed by byte one way
 * and searched the other way, handle the CP437 side. The two readers of UTF-8 differ on malformed
 * input: utf8ToCp437 gives up on the whole text, whereas printableUtf8 replaces the bad byte and
 * carries on.
 */
#include "platform/models/cp437.h"

#include <algorithm>
#include <array>

namespace {

// 0x00..0x1F as screen glyphs, then 0x7F, then 0x80..0xFF.
constexpr std::array<char32_t, 32> lowGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

constexpr char32_t houseGlyph = 0x2302;

constexpr std::array<char32_t, 128> highGlyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Decodes one UTF-8 sequence at s[i]; advances i. Returns nothing on a malformed sequence.
std::optional<char32_t> decodeUtf8(std::string_view s, std::size_t& i) {
    // The caller must make sure that i is inside s; only the continuation bytes are checked
    // against the end.
    const auto lead = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t c = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        c = lead & 0x07;
    } else {
        return std::nullopt;
    }
    // i + extra is the index of the last byte needed: a three-byte sequence at 4 needs s[6], so a
    // size of 6 is too short.
    if (i + extra >= s.size()) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes 3 * 64 + 0x29 =
        // 0xE9.
        c = (c << 6) | (b & 0x3F);
    }
    // Indexed by the number of continuation bytes, this rejects overlong forms: C0 80 decodes to
    // 0, below the 0x80 that two bytes must reach. Surrogates and values above 0x10FFFF are
    // refused as well.
    constexpr char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    if (c < smallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    // i moves only on success; after a failure it still points at the lead byte.
    i += extra + 1;
    return c;
}

}  // namespace

char32_t cp437ToUnicode(std::uint8_t byte) {
    if (byte < 0x20) return lowGlyphs[byte];
    if (byte == 0x7F) return houseGlyph;
    if (byte >= 0x80) return highGlyphs[byte - 0x80];
    return byte;
}

std::optional<std::uint8_t> unicodeToCp437(char32_t c) {
    // ASCII keeps its value, control codes included, so both U+0001 and the glyph U+263A give byte
    // 1.
    if (c < 0x80) return static_cast<std::uint8_t>(c);
    for (std::size_t i = 0; i < highGlyphs.size(); ++i) {
        if (highGlyphs[i] == c) return static_cast<std::uint8_t>(0x80 + i);
    }
    // Entry 0 is the space, which the ASCII case has already answered, so the search starts at 1.
    for (std::size_t i = 1; i < lowGlyphs.size(); ++i) {
        if (lowGlyphs[i] == c) return static_cast<std::uint8_t>(i);
    }
    if (c == houseGlyph) return 0x7F;
    return std::nullopt;
}

std::optional<std::string> utf8ToCp437(std::string_view utf8) {
    std::string out;
    // Each decoded character takes at least one input byte and yields exactly one output byte, so
    // this is always enough.
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        auto c = decodeUtf8(utf8, i);
        if (!c) return std::nullopt;
        out.push_back(static_cast<char>(unicodeToCp437(*c).value_or(cp437Missing)));
    }
    return out;
}

std::string printableUtf8(std::string_view text) {
    constexpr char32_t replacement = 0xFFFD;
    // Works whether char is signed or not: bytes from 0x80 up are either negative and fail the
    // first test, or large and fail the second.
    const bool plain =
        std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c < 0x7F; });
    if (plain) return std::string(text);
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t at = i;
        const std::optional<char32_t> c = decodeUtf8(text, i);
        if (!c) {
            // Skipping a single byte lets decoding pick up again at the next valid lead: E2 82 41
            // gives two replacement characters and then the letter A.
            i = at + 1;
            appendUtf8(out, replacement);
        } else if (*c < 0x80) {
            // The code point serves as a CP437 byte here, so a line feed comes out as U+25D9 and
            // an escape as U+2190.
            appendUtf8(out, cp437ToUnicode(static_cast<std::uint8_t>(*c)));
        } else {
            appendUtf8(out, *c < 0xA0 ? replacement : *c);
        }
    }
    return out;
}

// Picks the shortest form for c, without checking that c is a valid code point. U+2591 takes three
// bytes: E2 96 91.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string cp437ToUtf8Glyphs(std::string_view cp437) {
    std::string out;
    for (char b : cp437) appendUtf8(out, cp437ToUnicode(static_cast<std::uint8_t>(b)));
    return out;
}

std::string cp437ToUtf8Text(std::string_view cp437) {
    std::string out;
    for (char b : cp437) {
        const auto byte = static_cast<std::uint8_t>(b);
        // Only bytes below 0x20 stay control characters; 0x7F still becomes the house glyph.
        appendUtf8(out, byte < 0x20 ? char32_t{byte} : cp437ToUnicode(byte));
    }
    return out;
}

std::string operator""_cp(const char* utf8, std::size_t length) {
    // A literal that is not valid UTF-8 is kept byte for byte instead of failing.
    return utf8ToCp437(std::string_view(utf8, length)).value_or(std::string(utf8, length));
}
