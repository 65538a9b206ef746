#include <gtest/gtest.h>

#include "core/util/DebugLog.h"
#include "core/util/Version.h"

namespace quillby {
namespace {

TEST(DebugLog, LineIsStampSpaceMessage)
{
    EXPECT_EQ(FormatDebugLine(9, 5, 7, 42, "hello"), "09:05:07:042 hello");
    EXPECT_EQ(FormatDebugLine(23, 59, 59, 999, ""), "23:59:59:999 ");
}

TEST(Version, FileVersionHasOneDefinition)
{
    EXPECT_EQ(GetFileVersion(), "2.1.3.187");
}

}  // namespace
}  // namespace quillby
