/*
 * Checks that IniText reads profile-style text, finds keys without regard to case and gives null
 * for absent ones, and serialises what Set stores into text it parses back.
 */
#include <gtest/gtest.h>

#include "core/settings/IniText.h"

namespace quillby {
namespace {

TEST(IniText, ReadsLikeTheProfileRoutines)
{
    // Covers a byte-order mark, CRLF and LF endings, spaces trimmed around keys, values and
    // section names, the first of duplicate keys winning, lines without '=' or a key skipped, and
    // a reopened section adding keys.
    const IniText ini = IniText::Parse("\xEF\xBB\xBF; comment\r\n"
                                       "[Form1]\r\n"
                                       "Caption_OK = OK \r\n"
                                       "caption_cancel=Cancel\r\n"
                                       "Caption_OK=second\r\n"
                                       "no equals sign\r\n"
                                       "=no key\r\n"
                                       "Caption_Empty=\r\n"
                                       "[ other ]\n"
                                       "Caption_OK=other\n"
                                       "[form1]\n"
                                       "Caption_Late=late");
    ASSERT_NE(ini.Find("Form1", "Caption_OK"), nullptr);
    EXPECT_EQ(*ini.Find("Form1", "Caption_OK"), "OK");
    EXPECT_EQ(*ini.Find("FORM1", "CAPTION_CANCEL"), "Cancel");
    EXPECT_EQ(*ini.Find("Form1", "Caption_Empty"), "");
    EXPECT_EQ(*ini.Find("Form1", "Caption_Late"), "late");
    EXPECT_EQ(*ini.Find("other", "Caption_OK"), "other");
    EXPECT_EQ(ini.Find("Form1", "Caption_Missing"), nullptr);
    EXPECT_EQ(ini.Find("Form2", "Caption_OK"), nullptr);
    EXPECT_EQ(ini.Find("Form1", ""), nullptr);
}

TEST(IniText, SetAndSerializeRoundTrip)
{
    IniText ini;
    ini.Set("S", "a", "1");
    ini.Set("S", "b", "");
    ini.Set("T", "c", "x=y");
    ini.Set("s", "A", "2");
    // Set matched "s"/"A" to the existing S/a and kept its spelling; a blank line parts sections
    // and only the first '=' divides key from value.
    EXPECT_EQ(ini.Serialize(), "[S]\na=2\nb=\n\n[T]\nc=x=y\n");
    const IniText again = IniText::Parse(ini.Serialize());
    EXPECT_EQ(*again.Find("S", "a"), "2");
    EXPECT_EQ(*again.Find("S", "b"), "");
    EXPECT_EQ(*again.Find("T", "c"), "x=y");
}

}  // namespace
}  // namespace quillby
