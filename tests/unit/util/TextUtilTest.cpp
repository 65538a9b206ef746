#include <gtest/gtest.h>

#include "core/util/SystemInfo.h"
#include "core/util/TextUtil.h"

#include <unistd.h>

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

TEST(SystemInfo, DeviceNameIsTheHostName)
{
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(GetDeviceName(), host);
}

}  // namespace
}  // namespace quillby
