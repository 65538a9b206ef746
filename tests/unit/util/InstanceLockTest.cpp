#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "core/util/InstanceLock.h"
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

// Held: the program starts; Busy: a second instance leaves quietly with 0; a lock file that
// cannot be opened is an error (code 1 and a message), never a silent success.
TEST(InstanceLock, ExitCodeTellsASecondInstanceFromABrokenLock)
{
    const std::filesystem::path folder = test::MakeTempDir("lock");
    const std::string path = (folder / "nuv.lock").string();
    const std::string directoryInTheWay = (folder / "dir.lock").string();
    std::filesystem::create_directory(directoryInTheWay);

    InstanceLock first(path);
    InstanceLock second(path);
    InstanceLock broken(directoryInTheWay);
    EXPECT_EQ(first.GetState(), InstanceLock::State::Held);
    EXPECT_EQ(second.GetState(), InstanceLock::State::Busy);
    EXPECT_EQ(broken.GetState(), InstanceLock::State::Failed);
    EXPECT_FALSE(broken.Error().empty());

    std::ostringstream errors;
    EXPECT_EQ(ExitCodeForLock(first, errors), std::nullopt);
    EXPECT_EQ(ExitCodeForLock(second, errors), 0);
    EXPECT_EQ(errors.str(), "");
    EXPECT_EQ(ExitCodeForLock(broken, errors), 1);
    EXPECT_NE(errors.str().find(directoryInTheWay), std::string::npos);
}

}  // namespace
}  // namespace quillby
