/*
 * Copies a user field by field. The atomic ColorMode makes the implicit copy operations
 * unavailable, so both are written out and read it with load(). A field added to TUser must be
 * added to both, or copies silently leave it out.
 */
#include "core/state/User.h"

namespace quillby {

TUser::TUser(const TUser& other)
    : UserName(other.UserName), UserId(other.UserId), Token(other.Token), FirstName(other.FirstName),
      LastName(other.LastName), Gender(other.Gender), Birthday(other.Birthday), Email(other.Email),
      DisplayName(other.DisplayName), MyBooksVersion(other.MyBooksVersion), ColorMode(other.ColorMode.load()),
      FacebookMatched(other.FacebookMatched)
{ }

TUser& TUser::operator=(const TUser& other)
{
    if (this == &other)
        return *this;
    UserName = other.UserName;
    UserId = other.UserId;
    Token = other.Token;
    FirstName = other.FirstName;
    LastName = other.LastName;
    Gender = other.Gender;
    Birthday = other.Birthday;
    Email = other.Email;
    DisplayName = other.DisplayName;
    MyBooksVersion = other.MyBooksVersion;
    ColorMode = other.ColorMode.load();
    FacebookMatched = other.FacebookMatched;
    return *this;
}

}  // namespace quillby
