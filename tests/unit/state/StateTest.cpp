#include <gtest/gtest.h>

#include "core/state/Book.h"
#include "core/state/Global.h"
#include "core/state/User.h"

#include <atomic>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

namespace quillby {
namespace {

// The text fields of TUser (ColorMode and FacebookMatched are set by hand below), so that a field the
// copy leaves out fails the test. The size check stops the build when TUser gains a text or wider
// field that is not listed here.
const std::pair<const char*, std::string TUser::*> kUserTextFields[] = {
    {"UserName", &TUser::UserName},
    {"UserId", &TUser::UserId},
    {"Token", &TUser::Token},
    {"FirstName", &TUser::FirstName},
    {"LastName", &TUser::LastName},
    {"Gender", &TUser::Gender},
    {"Birthday", &TUser::Birthday},
    {"Email", &TUser::Email},
    {"DisplayName", &TUser::DisplayName},
    {"MyBooksVersion", &TUser::MyBooksVersion},
};
constexpr size_t kUserOtherBytes = sizeof(std::atomic<int32_t>) + sizeof(bool);  // ColorMode, FacebookMatched
static_assert(sizeof(TUser) ==
                  (std::size(kUserTextFields) * sizeof(std::string) + kUserOtherBytes + alignof(TUser) - 1) /
                      alignof(TUser) * alignof(TUser),
              "TUser has a field the copy test does not know: add it to UserCopiesCarryEveryField");

// A background task copies the user when it starts; the copy and the assignment carry every field.
TEST(State, UserCopiesCarryEveryField)
{
    TUser user;
    for (const auto& [name, field] : kUserTextFields)
        user.*field = std::string(name) + " value";
    user.ColorMode = 2;
    user.FacebookMatched = true;

    const TUser copied = user;
    TUser assigned;
    assigned = user;
    for (const auto& [how, copy] :
         {std::pair {"copied", &copied}, std::pair {"assigned", static_cast<const TUser*>(&assigned)}}) {
        for (const auto& [name, field] : kUserTextFields)
            EXPECT_EQ(copy->*field, std::string(name) + " value") << how << ' ' << name;
        EXPECT_EQ(copy->ColorMode.load(), 2) << how;
        EXPECT_TRUE(copy->FacebookMatched) << how;
    }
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

}  // namespace
}  // namespace quillby
