/*
 * Checks the conversion between code page 437 bytes and Unicode in both directions, with missing
 * characters and malformed input.
 */
#include "platform/models/cp437.h"

#include <gtest/gtest.h>

TEST(Cp437, RoundTripsEveryByteThroughItsGlyph) {
    for (int b = 1; b < 256; ++b) {
        const auto back = unicodeToCp437(cp437ToUnicode(static_cast<std::uint8_t>(b)));
        ASSERT_TRUE(back.has_value()) << b;
        EXPECT_EQ(*back, b);
    }
}

TEST(Cp437, Utf8Conversion) {
    EXPECT_EQ(utf8ToCp437("äöü║░"), std::string("\x84\x94\x81\xBA\xB0"));
    // A valid character that the page lacks becomes cp437Missing, while malformed UTF-8 gives no
    // string at all.
    EXPECT_EQ(utf8ToCp437("€"), std::string(1, static_cast<char>(cp437Missing)));
    EXPECT_FALSE(utf8ToCp437("\x84 not utf-8").has_value());
    EXPECT_FALSE(utf8ToCp437("\xE2\x95").has_value());  // cut sequence
    EXPECT_EQ(cp437ToUtf8Text("\x84\x09"), "ä\t");
    EXPECT_EQ("║"_cp, std::string("\xBA"));
}
