/*
 * Tests the account form rules: the length and character checks on user, display, first and last
 * names, the e-mail syntax check, the conversion of a picked birthday into the text sent, reading
 * birthdays in the store's and the profile's formats, and the gender and newsletter codes. Lengths
 * are counted in characters, not UTF-8 bytes, and a character with no CP874 code makes a name or
 * address fail.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/account/AccountRules.h"

namespace quillby::account {
namespace {

// Builds texts of exact lengths for the limit cases; zero or fewer repetitions give empty text.
std::string Repeat(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Three bytes of UTF-8 but one character, so the cases built from it show that the limits count
// characters.
const std::string kThaiLetter = "ก";  // one CP874 byte
const std::string kNoCp874 = "é";  // no CP874 code at all

struct NameCase {
    std::string text;
    // True when the rule refuses the text and the dialog should warn.
    bool warning;
};

TEST(AccountRulesTest, UserNameIsFourToThirtyTwoAllowedCp874Characters)
{
    // User names pass from 4 up to 32 characters: 3 and 33 are refused, and so is the empty name.
    const std::vector<NameCase> cases = {
        {"abc", true},
        {"abcd", false},
        {Repeat("a", 32), false},
        {Repeat("a", 33), true},
        {Repeat(kThaiLetter, 32), false},  // 32 characters, 96 bytes of UTF-8
        {Repeat(kThaiLetter, 33), true},
        {"ab" + kNoCp874 + "cd", true},
        {"ab-._@\\`~cd", false},
        {"ab\tcd", false},  // control characters are not among the forbidden ones
        {"", true},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(UserNameWarning(c.text), c.warning);
    }
}

TEST(AccountRulesTest, EveryForbiddenCharacterIsRefusedAnywhereInAName)
{
    // Each forbidden character is tried inside a name and alone, and every check refuses it
    // wherever it stands.
    const std::string forbidden = " !\"#$%&'()*+,/:;<=>?[]^{|}";
    for (char c : forbidden) {
        SCOPED_TRACE(std::string(1, c));
        EXPECT_FALSE(HasOnlyAllowedChars(std::string("abc") + c + "d"));
        EXPECT_FALSE(HasOnlyAllowedChars(std::string(1, c)));
        EXPECT_TRUE(UserNameWarning(std::string("abc") + c + "d"));
        EXPECT_TRUE(DisplayNameWarning(std::string(1, c) + "Dara"));
        EXPECT_TRUE(OptionalNameWarning(std::string("Dara") + c));
    }
    // The neighbours of the forbidden ranges are allowed.
    for (const std::string& allowed :
         std::vector<std::string> {"-", ".", "0", "9", "@", "A", "\\", "_", "`", "z", "~", kThaiLetter})
        EXPECT_TRUE(HasOnlyAllowedChars(allowed)) << allowed;
}

TEST(AccountRulesTest, DisplayNameIsRequiredAndFirstAndLastNamesAreOptional)
{
    struct Case {
        std::string text;
        bool displayWarning;
        bool optionalWarning;
    };
    // A display name needs 1 to 32 characters; first and last names may be empty but otherwise
    // keep the same limits. The space is forbidden, so "Dara Demo" fails both checks.
    const std::vector<Case> cases = {
        {"", true, false},
        {"D", false, false},
        {Repeat("D", 32), false, false},
        {Repeat("D", 33), true, true},
        {Repeat(kThaiLetter, 32), false, false},
        {"Dara Demo", true, true},
        {"Dara" + kNoCp874, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DisplayNameWarning(c.text), c.displayWarning);
        EXPECT_EQ(OptionalNameWarning(c.text), c.optionalWarning);
    }
}

TEST(AccountRulesTest, EmailScanner)
{
    struct Case {
        std::string address;
        bool valid;
    };
    // Domains need at least two labels, each starting with a letter and neither starting nor
    // ending with a hyphen; dots in the local part may not lead, trail or double; a quoted local
    // part may hold spaces and escaped quotes but must be closed.
    const std::vector<Case> cases = {
        {"a@b.cd", true},
        {"first.last@mail.example.org", true},
        {"\"john doe\"@example.com", true},
        {"\"a\\\"b\"@example.com", true},  // an escaped quote inside the quoted part
        {"\"a\".b@example.com", true},
        {kThaiLetter + "a@b.cd", true},
        {"a@b-c.d-e", true},
        {"a@b.c1", true},
        {"", false},
        {"a@bcd", false},  // one label only
        {"a@1b.cd", false},  // a label starting with a digit
        {"a@b.1d", false},
        {"a@b.cd-", false},  // ends in a hyphen
        {"a@b-.cd", false},
        {"a..b@c.de", false},
        {"a.@b.cd", false},
        {"@b.cd", false},
        {"a@b.cd.", false},
        {"a b@c.de", false},
        {"a@b.c_d", false},
        {"a@@b.cd", false},
        {"\"open@b.cd", false},  // the quoted part never ends
        {"a" + kNoCp874 + "@b.cd", false},
        {"a@b.cd\r", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(IsValidEmail(c.address), c.valid);
    }
}

TEST(AccountRulesTest, BirthdaySent)
{
    struct Case {
        Day picked;
        std::string sent;
    };
    // 1983-01-01 means untouched and sends empty text. Years above 2400 are read as Buddhist era
    // and lose 543: 2530 gives 1987, 2401 gives 1858, and 2526 gives 1983, which is untouched too.
    // The year 2400 itself is kept.
    const std::vector<Case> cases = {
        {{1983, 1, 1}, ""},  // untouched
        {{2526, 1, 1}, ""},  // the untouched day in the Buddhist era
        {{2530, 5, 17}, "1987-05-17 00:00:00"},
        {{1990, 2, 3}, "1990-02-03 00:00:00"},
        {{2400, 12, 31}, "2400-12-31 00:00:00"},
        {{2401, 1, 1}, "1858-01-01 00:00:00"},
        {{1983, 1, 2}, "1983-01-02 00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        EXPECT_EQ(BirthdayToSend(c.picked), c.sent);
    }
}

TEST(AccountRulesTest, BirthdaysReadFromTheStoreAndFromAProfile)
{
    struct Case {
        std::string text;
        std::optional<Day> store;
        std::optional<Day> profile;
    };
    // The store's form is yyyy-mm-dd with an optional time; impossible days (1900 was no leap
    // year, 30 February) and the zero date read as nothing. The profile's form is month/day/yyyy
    // with one or two digits for month and day and four for the year.
    const std::vector<Case> cases = {
        {"1990-01-02", Day {1990, 1, 2}, std::nullopt},  {"1990-01-02 00:00:00", Day {1990, 1, 2}, std::nullopt},
        {"2000-02-29", Day {2000, 2, 29}, std::nullopt}, {"1900-02-29", std::nullopt, std::nullopt},
        {"1990-02-30", std::nullopt, std::nullopt},      {"0000-00-00", std::nullopt, std::nullopt},
        {"1990/01/02", std::nullopt, std::nullopt},      {"", std::nullopt, std::nullopt},
        {"05/17/1987", std::nullopt, Day {1987, 5, 17}}, {"5/7/1987", std::nullopt, Day {1987, 5, 7}},
        {"17/05/1987", std::nullopt, std::nullopt},  // day first is not the profile's order
        {"02/30/1987", std::nullopt, std::nullopt},      {"05/17", std::nullopt, std::nullopt},
        {"05/17/87", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseStoreBirthday(c.text), c.store);
        EXPECT_EQ(ParseProfileBirthday(c.text), c.profile);
    }
}

TEST(AccountRulesTest, GenderAndNewsLetterValues)
{
    // Unknown or empty codes read as Unspecified; profile words must be exactly "male" or "female"
    // in lower case.
    EXPECT_EQ(GenderCode(Gender::Unspecified), "0");
    EXPECT_EQ(GenderCode(Gender::Male), "1");
    EXPECT_EQ(GenderCode(Gender::Female), "2");
    for (const auto& [code, gender] : std::vector<std::pair<std::string, Gender>> {{"1", Gender::Male},
                                                                                   {"2", Gender::Female},
                                                                                   {"0", Gender::Unspecified},
                                                                                   {"F", Gender::Unspecified},
                                                                                   {"", Gender::Unspecified}})
        EXPECT_EQ(GenderFromCode(code), gender) << code;
    for (const auto& [word, gender] : std::vector<std::pair<std::string, Gender>> {{"male", Gender::Male},
                                                                                   {"female", Gender::Female},
                                                                                   {"Male", Gender::Unspecified},
                                                                                   {"", Gender::Unspecified}})
        EXPECT_EQ(GenderFromProfile(word), gender) << word;
    EXPECT_EQ(NewsLetterCode(true), "1");
    EXPECT_EQ(NewsLetterCode(false), "0");
}

}  // namespace
}  // namespace quillby::account
