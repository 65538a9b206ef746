#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/app/ReaderHarness.h"

namespace quillby::e2e {
namespace {

using namespace std::chrono_literals;

// A choice is kept from the moment it is made: the program killed before any close still shows
// it at the next start.
TEST(ChoicesE2eTest, ASortChosenSurvivesAKill)
{
    StoreProcess store;
    std::string chosen;
    {
        ReaderProcess reader(store);
        reader.Start();
        SignIn(reader);
        const std::string before = reader.Command("text ComboBoxSortShelf");
        ASSERT_EQ(reader.Command("choose ComboBoxSortShelf 2"), "OK");
        chosen = reader.Command("text ComboBoxSortShelf");
        ASSERT_NE(chosen, before);
        reader.Kill();
    }
    ReaderProcess again(store);
    again.Start();
    ASSERT_TRUE(again.WaitFor("state", "running", 40s));
    EXPECT_TRUE(again.WaitFor("text ComboBoxSortShelf", chosen)) << again.Command("text ComboBoxSortShelf");
    again.Command("close FormMain");
    EXPECT_EQ(again.WaitForExit(), 0);
}

}  // namespace
}  // namespace quillby::e2e
