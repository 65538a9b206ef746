#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/e2e/app/ReaderHarness.h"

namespace quillby::e2e {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The store takes this long to answer the synchronisation: long enough to look at the screen.
constexpr const char* kSlowSync = R"({"method":"syncMyBooks","kind":"delay","delay_ms":8000,"times":1})";

bool Painted(const std::string& answer, int atLeastPerMille)
{
    return std::atoi(answer.c_str()) >= atLeastPerMille;
}

// While the store is slow, the screen shows the start-up's progress and the please-wait form as
// the program draws them (read back from the X server), the test socket answers, and a close
// ends the program without waiting for the store.
TEST(StoreWaitE2eTest, SlowSynchronisationKeepsTheWindowPaintedAndClosable)
{
    StoreProcess store;
    {
        ReaderProcess reader(store);
        reader.Start();
        ASSERT_TRUE(reader.WaitFor("visible FormLogin", "1"));
        store.ControlSend("POST", "faults", kSlowSync);
        // The account of 10,000 books: its reply is read and written while the window answers.
        ASSERT_EQ(reader.Command("type Edit_User bigshelf"), "OK");
        ASSERT_EQ(reader.Command("type Edit_Password big12345"), "OK");
        ASSERT_EQ(reader.Command("click Button_Login"), "OK");
        // After a sign-in the splash is gone: the please-wait form shows the synchronisation.
        ASSERT_TRUE(reader.WaitFor("visible Waiting", "1"));
        EXPECT_EQ(reader.Command("visible LabelSync"), "1");
        EXPECT_TRUE(reader.WaitUntil("painted Waiting", [](const std::string& a) { return Painted(a, 980); }))
            << reader.Command("painted Waiting");
        EXPECT_EQ(reader.Command("state"), "restoring");  // still waiting for the store
        // The longest gap between the socket's answers until the shelf is built (reported, not a
        // limit: it depends on the machine).
        const auto started = Clock::now();
        auto longest = 0ms;
        std::string state;
        while (state != "running" && Clock::now() - started < 60s) {
            const auto before = Clock::now();
            state = reader.Command("state");
            longest = std::max(longest, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - before));
        }
        ASSERT_EQ(state, "running");
        std::printf("10,000-book synchronisation: longest socket answer %lld ms\n",
                    static_cast<long long>(longest.count()));
        EXPECT_EQ(reader.Command("visible Waiting"), "0");
        reader.Command("close FormMain");
        ASSERT_EQ(reader.WaitForExit(), 0);
    }

    // The stored sign-in: the splash shows the synchronisation until the store answers.
    store.ControlSend("POST", "faults", kSlowSync);
    ReaderProcess reader(store);
    reader.Start();
    ASSERT_TRUE(reader.WaitFor("text LabelProcess", "Synchronizing..."));
    EXPECT_TRUE(reader.WaitUntil("painted LabelProcess", [](const std::string& a) { return Painted(a, 995); }))
        << reader.Command("painted LabelProcess");
    EXPECT_EQ(reader.Command("state"), "restoring");
    // Closing while the store is asked ends the program; the request is broken off.
    const auto closed = Clock::now();
    ASSERT_EQ(reader.Command("close FormMain"), "OK");
    EXPECT_EQ(reader.WaitForExit(), 0);
    std::printf(
        "program ended %lld ms after the close\n",
        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - closed).count()));
}

// Logout with a store that does not answer: the login shows at once and nothing of the user stays.
TEST(StoreWaitE2eTest, LogoutWithAStoreThatDoesNotAnswerSignsOutAtOnce)
{
    StoreProcess store;
    ReaderProcess reader(store);
    reader.Start();
    SignIn(reader);
    store.ControlSend("POST", "faults", R"({"method":"userLogout","kind":"delay","delay_ms":25000})");
    const auto clicked = Clock::now();
    ASSERT_EQ(reader.Command("menu Logout1"), "OK");
    ASSERT_TRUE(reader.WaitFor("visible FormLogin", "1"));
    std::printf(
        "login shown %lld ms after Logout\n",
        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - clicked).count()));
    EXPECT_EQ(reader.Command("visible FormMain"), "0");
    EXPECT_EQ(UserField("enc_token"), "No Token");
    EXPECT_EQ(UserField("user_name"), "");
    EXPECT_EQ(UserField("enc_user_id"), "");
    EXPECT_EQ(UserField("mybooks_version"), "0");
    reader.Command("close FormLogin");
    EXPECT_EQ(reader.WaitForExit(), 0);
}

}  // namespace
}  // namespace quillby::e2e
