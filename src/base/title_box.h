// The framed titles that head most screens: a top border, the title between two bars, a
// bottom border, on three rows from (x, y) of the current window.
#pragma once

#include <string_view>

enum class BoxLines { single, twin };

// inner is the CP437 text between the two side bars; the box is two columns wider.
void drawTitleBox(int x, int y, std::string_view inner, BoxLines lines = BoxLines::single);
