#include <gtest/gtest.h>

#include "app/startup/InstanceLock.h"
#include "tests/support/TestEnvironment.h"

namespace quillby {
namespace {

TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstLetsGo)
{
    const std::string path = (test::MakeTempDir("lock") / "run" / "nuv.lock").string();
    {
        InstanceLock first(path);
        ASSERT_TRUE(first.IsHeld());
        InstanceLock second(path);  // its own open file description: flock conflicts
        EXPECT_FALSE(second.IsHeld());
    }
    InstanceLock again(path);
    EXPECT_TRUE(again.IsHeld());
}

}  // namespace
}  // namespace quillby
