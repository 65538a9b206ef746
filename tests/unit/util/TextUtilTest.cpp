#include <gtest/gtest.h>

#include "core/util/TextUtil.h"

namespace quillby {
namespace {

TEST(TextUtil, LastDotPos)
{
    EXPECT_EQ(LastDotPos("a.b.c"), 4);
    EXPECT_EQ(LastDotPos("cover.jpg"), 6);
    EXPECT_EQ(LastDotPos("."), 1);
    EXPECT_EQ(LastDotPos("abc"), 0);
    EXPECT_EQ(LastDotPos(""), 0);
    EXPECT_EQ(LastDotPos("ภาษา.txt"), 13);  // counted in bytes
}

TEST(TextUtil, EscapeDoubleQuotes)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"\"", "\"\""},
        {"a\"\"b", "a\"\"\"\"b"},
        {"\"\"start", "\"\"\"\"start"},
        {"end\"\"", "end\"\"\"\""},
        {"say \"hi\" 'there'", "say \"\"hi\"\" 'there'"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(EscapeDoubleQuotes(in), out) << in;
}

}  // namespace
}  // namespace quillby
