#include <gtest/gtest.h>

#include "core/state/Book.h"
#include "core/state/Global.h"
#include "core/state/User.h"

#include <thread>
#include <vector>

namespace quillby {
namespace {

TEST(State, FreshUserAndGlobal)
{
    const TUser user;
    EXPECT_EQ(user.UserName, "");
    EXPECT_EQ(user.Token, "");
    EXPECT_EQ(user.MyBooksVersion, "0");
    EXPECT_EQ(user.ColorMode.load(), 0);
    EXPECT_FALSE(user.FacebookMatched);

    TGlobal global;
    ASSERT_NE(global.CurrentUser, nullptr);
    EXPECT_EQ(global.CurrentUser->MyBooksVersion, "0");
    EXPECT_FALSE(global.QuitRequested);
    EXPECT_FALSE(global.ReloginNeeded);
    EXPECT_FALSE(global.BookOpened);
    EXPECT_EQ(global.ProxyServer(), "");
}

TEST(State, UserCopiesCarryEveryField)
{
    TUser user;
    user.UserName = "alice";
    user.Token = "tok";
    user.UserId = "42";
    user.MyBooksVersion = "17";
    user.ColorMode = 2;
    user.FacebookMatched = true;
    const TUser copy = user;  // what a background task takes when it starts
    EXPECT_EQ(copy.UserName, "alice");
    EXPECT_EQ(copy.Token, "tok");
    EXPECT_EQ(copy.UserId, "42");
    EXPECT_EQ(copy.MyBooksVersion, "17");
    EXPECT_EQ(copy.ColorMode.load(), 2);
    EXPECT_TRUE(copy.FacebookMatched);
    TUser assigned;
    assigned = user;
    EXPECT_EQ(assigned.ColorMode.load(), 2);
    EXPECT_EQ(assigned.Token, "tok");
}

TEST(State, BookListLookUpById)
{
    TBookList books(3);
    books[0].BookId = "1";
    books[1].BookId = "12";
    books[2].BookId = "123";
    books[2].FileType = "nvbk";
    ASSERT_NE(FindBook(books, "12"), nullptr);
    EXPECT_EQ(FindBook(books, "12"), &books[1]);
    EXPECT_EQ(FindBook(books, "1234"), nullptr);
    EXPECT_EQ(FindBook(books, ""), nullptr);
    EXPECT_TRUE(FindBook(books, "123")->IsEpub());
    EXPECT_FALSE(FindBook(books, "1")->IsEpub());
}

// Run under ThreadSanitizer this shows the shared fields are safe between threads.
TEST(State, SharedFieldsAcrossThreads)
{
    TGlobal global;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&global, t] {
            for (int i = 0; i < 1000; ++i) {
                global.SetProxy("proxy" + std::to_string(t) + ":3128", "localhost");
                const std::string seen = global.ProxyServer();
                EXPECT_EQ(seen.rfind("proxy", 0), 0u);
                global.BookOpened = (i % 2) == 0;
                global.PackSize = i;
                global.CurrentUser->ColorMode = i % 3;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(global.PackSize.load(), 999);
    EXPECT_EQ(global.NoProxy(), "localhost");
}

}  // namespace
}  // namespace quillby
