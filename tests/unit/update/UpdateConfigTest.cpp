/*
 * Checks the update settings file PrgCfg.crx. Its first line switches the automatic check, its
 * second line holds the version digits, and both end in CRLF.
 */
#include "app/update/UpdateConfig.h"

#include "core/util/Files.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace quillby {
namespace {

TEST(UpdateConfig, TheFirstAutomaticCheckCreatesTheFileThenTheDialogWritesTheDigits)
{
    const std::string folder = test::MakeTempDir("cfg").string() + "/";
    const UpdateConfig config(folder);
    // A missing file is created with a 1 and an empty second line, and the check counts as on.
    EXPECT_TRUE(config.IsAutoCheckEnabled(""));
    EXPECT_EQ(ReadWholeFile(folder + "PrgCfg.crx"), "1\r\n\r\n");

    // Saving replaces the second line and keeps the first.
    ASSERT_TRUE(config.SaveConfig("020103187"));
    EXPECT_EQ(ReadWholeFile(folder + "PrgCfg.crx"), "1\r\n020103187\r\n");
    // An existing file is read, not rewritten.
    EXPECT_TRUE(config.IsAutoCheckEnabled("99999999"));
    EXPECT_EQ(ReadWholeFile(folder + "PrgCfg.crx"), "1\r\n020103187\r\n");
}

// The first line must be exactly 1, with or without a line ending. Blanks around it, other text or
// an empty file turn the check off.
TEST(UpdateConfig, OnlyAFirstLineOfExactlyOneKeepsTheCheckOn)
{
    const struct {
        const char* content;
        bool enabled;
    } cases[] = {
        {"1\r\n020103187\r\n", true}, {"1", true},       {"1\n", true},      {"0\r\n020103187\r\n", false},
        {"1 \r\n\r\n", false},        {" 1\r\n", false}, {"yes\r\n", false}, {"", false},
    };
    for (const auto& c : cases) {
        const std::string folder = test::MakeTempDir("cfg").string() + "/";
        ASSERT_TRUE(WriteFileAtomically(folder + "PrgCfg.crx", c.content));
        EXPECT_EQ(UpdateConfig(folder).IsAutoCheckEnabled("01020304"), c.enabled) << '"' << c.content << '"';
    }
}

}  // namespace
}  // namespace quillby
