/*
 * Builds three rows of equal width from one of two glyph sets and writes them one below the other.
 */
#include "base/title_box.h"

#include <string>

#include "platform/models/cp437.h"
#include "platform/text_console.h"

namespace {

struct BoxGlyphs {
    std::string topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};

const BoxGlyphs& glyphs(BoxLines lines) {
    // Being static, both sets are converted once and the returned reference stays valid after the
    // call.
    static const BoxGlyphs single{"┌"_cp, "┐"_cp, "└"_cp, "┘"_cp, "─"_cp, "│"_cp};
    static const BoxGlyphs twin{"╔"_cp, "╗"_cp, "╚"_cp, "╝"_cp, "═"_cp, "║"_cp};
    return lines == BoxLines::single ? single : twin;
}

std::string border(const std::string& left, const std::string& fill, const std::string& right,
                   std::size_t width) {
    std::string s = left;
    for (std::size_t i = 0; i < width; ++i) s += fill;
    // width counts the fill alone: an inner text of 5 characters gives rows of 7.
    return s + right;
}

}  // namespace

void drawTitleBox(int x, int y, std::string_view inner, BoxLines lines) {
    const BoxGlyphs& g = glyphs(lines);
    writeAt(x, y, border(g.topLeft, g.horizontal, g.topRight, inner.size()));
    writeAt(x, y + 1, g.vertical + std::string(inner) + g.vertical);
    writeAt(x, y + 2, border(g.bottomLeft, g.horizontal, g.bottomRight, inner.size()));
}
