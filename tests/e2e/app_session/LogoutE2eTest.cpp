#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/e2e/app/ReaderHarness.h"

namespace quillby::e2e {
namespace {

// Logout clears the stored sign-in, shows the login again in the same process, and the next
// sign-in starts from a clean window.
TEST(LogoutE2eTest, LogoutShowsTheLoginAgainInTheSameProcess)
{
    StoreProcess store;
    ReaderProcess reader(store);
    reader.Start();
    SignIn(reader);
    ASSERT_EQ(reader.Command("type EditSearchShelf nothing-matches-this"), "OK");
    ASSERT_EQ(reader.Command("text EditSearchShelf"), "nothing-matches-this");

    ASSERT_EQ(reader.Command("menu Logout1"), "OK");
    ASSERT_TRUE(reader.WaitFor("visible FormLogin", "1"));
    EXPECT_EQ(reader.Command("state"), "login");
    EXPECT_EQ(reader.Command("visible FormMain"), "0");
    EXPECT_EQ(UserField("enc_token"), "No Token");
    EXPECT_EQ(UserField("mybooks_version"), "0");
    EXPECT_EQ(UserField("user_name"), "");
    EXPECT_EQ(UserField("enc_user_id"), "");
    const auto log = nlohmann::json::parse(store.ControlGet("requests"));
    bool loggedOut = false;
    for (const auto& entry : log)
        loggedOut = loggedOut || entry.value("store_method", "") == "userLogout";
    EXPECT_TRUE(loggedOut);

    // Signing in again in the same process starts from a clean window.
    SignIn(reader);
    EXPECT_NE(reader.Command("text EditSearchShelf"), "nothing-matches-this");
    EXPECT_EQ(UserField("user_name"), "demo");

    reader.Command("close FormMain");
    EXPECT_EQ(reader.WaitForExit(), 0);
}

TEST(LogoutE2eTest, UnreachableStoreKeepsTheSignIn)
{
    StoreProcess store;
    ReaderProcess reader(store);
    reader.Start();
    SignIn(reader);
    const std::string token = UserField("enc_token");

    store.ControlSend("POST", "faults", R"({"method":"userLogout","kind":"status","status":500,"times":1})");
    ASSERT_EQ(reader.Command("menu Logout1"), "OK");
    ASSERT_TRUE(reader.WaitFor("msgbox", "Logout fail."));
    ASSERT_EQ(reader.Command("msgbox-ok"), "OK");
    EXPECT_EQ(reader.Command("visible FormMain"), "1");
    EXPECT_EQ(reader.Command("state"), "running");
    EXPECT_EQ(UserField("enc_token"), token);

    // The user may retry, and then it goes through.
    ASSERT_EQ(reader.Command("menu Logout1"), "OK");
    ASSERT_TRUE(reader.WaitFor("visible FormLogin", "1"));
    EXPECT_EQ(UserField("enc_token"), "No Token");
    reader.Command("close FormLogin");
    EXPECT_EQ(reader.WaitForExit(), 0);
}

// The store rejects the token during a synchronisation the user started: the whole sign-out runs
// and the login shows, even though the store refuses the logout request as well.
TEST(LogoutE2eTest, RejectedTokenSignsOutEvenWhenTheLogoutIsRefused)
{
    StoreProcess store;
    ReaderProcess reader(store);
    reader.Start();
    SignIn(reader);

    store.ControlSend("POST", "faults",
                      R"({"method":"syncMyBooks","kind":"reply","times":1,)"
                      R"("body":"{\"status\":{\"success\":\"False\",\"message\":\"MYBOOKInvalidToken\"}}"})");
    store.ControlSend("POST", "faults", R"({"method":"userLogout","kind":"status","status":500,"times":1})");
    ASSERT_EQ(reader.Command("click ButtonSync"), "OK");
    ASSERT_TRUE(reader.WaitFor("msgbox", "Invalid token! Please re-sign in.\\r"));
    ASSERT_EQ(reader.Command("msgbox-ok"), "OK");
    // Within the sign-out's bound on its background work (30 s) and a margin for a loaded machine.
    ASSERT_TRUE(reader.WaitFor("visible FormLogin", "1", std::chrono::seconds(40)));
    EXPECT_TRUE(reader.WaitFor("visible FormMain", "0"));
    EXPECT_EQ(UserField("enc_token"), "No Token");
    EXPECT_EQ(UserField("mybooks_version"), "0");

    // The same user signs in again.
    SignIn(reader);
    reader.Command("close FormMain");
    EXPECT_EQ(reader.WaitForExit(), 0);
}

}  // namespace
}  // namespace quillby::e2e
