#include <gtest/gtest.h>

#include "core/text/Cp874.h"

#include <string>

namespace quillby {
namespace {

TEST(Cp874, ThaiAndAsciiBothWays)
{
    const std::string thai = "ภาษาไทย ABC 123";  // UTF-8 source text
    const auto bytes = Utf8ToCp874(thai);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, "\xC0\xD2\xC9\xD2\xE4\xB7\xC2 ABC 123");
    EXPECT_EQ(Cp874ToUtf8(*bytes), thai);
    EXPECT_EQ(Utf8ToCp874(""), std::string());
    EXPECT_EQ(Cp874ToUtf8(""), "");

    // Every Thai letter, digit and mark of the code page survives a round trip.
    std::string all;
    for (int b = 0xA1; b <= 0xFB; ++b) {
        if (b < 0xDB || b > 0xDE)
            all.push_back(static_cast<char>(b));
    }
    const auto back = Utf8ToCp874(Cp874ToUtf8(all));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, all);
}

TEST(Cp874, CharacterWithoutACodeGivesNothing)
{
    for (const char* text : {"日本", "Ünïcode", "emoji \xF0\x9F\x98\x80", "bad \xFF utf-8", "cut \xE0\xB8"})
        EXPECT_FALSE(Utf8ToCp874(text).has_value()) << text;
    // glibc's table maps the euro sign and typographic quotes into 0x80-0x9F.
    EXPECT_EQ(Utf8ToCp874("€"), std::string("\x80"));
}

TEST(Cp874, UnassignedBytesBecomeReplacementCharacters)
{
    EXPECT_EQ(Cp874ToUtf8("a\xDB"
                          "b\xFF"),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
}

}  // namespace
}  // namespace quillby
