/*
 * Field checks and conversions for the sign-up and profile dialogs. Text is first converted to
 * CP874 bytes with Utf8ToCp874, so lengths count one byte per character and a character with no
 * CP874 code fails every check. The name checks test those bytes against a forbidden set, and the
 * e-mail check runs a table-driven state machine over them. Birthdays move as Day values between
 * the date picker, the store's "yyyy-mm-dd" text and a social profile's "mm/dd/yyyy"; genders move
 * as codes or words.
 */
#include "app/account/AccountRules.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "core/text/Cp874.h"

namespace quillby::account {
namespace {

bool IsForbiddenNameByte(unsigned char c)
{
    // Only the listed ASCII punctuation is refused: control bytes below 32, letters, digits,
    // hyphen, period, at sign, underscore, backslash, backquote, tilde and every byte from 128 up
    // pass. Example: "ann_b" passes; "ann b" fails on the blank (32).
    return (c >= 32 && c <= 44) || c == 47 || (c >= 58 && c <= 63) || c == 91 || c == 93 || c == 94 ||
        (c >= 123 && c <= 125);
}

bool IsAtomChar(unsigned char c)
{
    // Bytes 128 and up count as atom characters, so a local part may hold Thai letters, while the
    // domain rows accept only ASCII letters, digits and hyphens.
    if (c < 33 || c == 127)
        return false;
    switch (c) {
    case '(':
    case ')':
    case '<':
    case '>':
    case '@':
    case ',':
    case ';':
    case ':':
    case '\\':
    case '/':
    case '"':
    case '.':
    case '[':
    case ']':
        return false;
    default:
        return true;
    }
}
bool IsQuotedTextChar(unsigned char c)
{
    return c != '"' && c != '\\' && c != '\r';
}
bool IsLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsLetterOrDigit(unsigned char c)
{
    return IsLetter(c) || (c >= '0' && c <= '9');
}
bool IsAny(unsigned char)
{
    return true;
}
template <unsigned char Wanted>
bool Is(unsigned char c)
{
    return c == Wanted;
}

enum class Scan { Begin, Atom, QuotedText, QuotedChar, Quote, LocalPeriod, ExpectingSubdomain, Subdomain, Hyphen };

struct Step {
    Scan from;
    bool (*accepts)(unsigned char);
    Scan to;
    bool newSubdomain;
};

// First matching row wins; a character no row of its state takes stops the scan.
constexpr std::array<Step, 19> kEmailSteps {{
    {Scan::Begin, IsAtomChar, Scan::Atom, false},
    {Scan::Begin, Is<'"'>, Scan::QuotedText, false},
    {Scan::Atom, Is<'@'>, Scan::ExpectingSubdomain, false},
    {Scan::Atom, Is<'.'>, Scan::LocalPeriod, false},
    {Scan::Atom, IsAtomChar, Scan::Atom, false},
    {Scan::QuotedText, Is<'\\'>, Scan::QuotedChar, false},
    {Scan::QuotedText, Is<'"'>, Scan::Quote, false},
    {Scan::QuotedText, IsQuotedTextChar, Scan::QuotedText, false},
    {Scan::QuotedChar, IsAny, Scan::QuotedText, false},
    {Scan::Quote, Is<'@'>, Scan::ExpectingSubdomain, false},
    {Scan::Quote, Is<'.'>, Scan::LocalPeriod, false},
    {Scan::LocalPeriod, IsAtomChar, Scan::Atom, false},
    {Scan::LocalPeriod, Is<'"'>, Scan::QuotedText, false},
    {Scan::ExpectingSubdomain, IsLetter, Scan::Subdomain, false},
    {Scan::Subdomain, Is<'.'>, Scan::ExpectingSubdomain, true},
    {Scan::Subdomain, Is<'-'>, Scan::Hyphen, false},
    {Scan::Subdomain, IsLetterOrDigit, Scan::Subdomain, false},
    {Scan::Hyphen, IsLetterOrDigit, Scan::Subdomain, false},
    {Scan::Hyphen, Is<'-'>, Scan::Hyphen, false},
}};

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool IsRealDay(const Day& d)
{
    static constexpr std::array<int, 12> kDays {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d.year < 1 || d.year > 9999 || d.month < 1 || d.month > 12 || d.day < 1)
        return false;
    // Example: {1900, 2, 29} gives last = 28 + 0 and fails; {2000, 2, 29} gives last = 29 and
    // passes.
    const int last = kDays[static_cast<size_t>(d.month - 1)] + (d.month == 2 && IsLeapYear(d.year) ? 1 : 0);
    return d.day <= last;
}

// Decimal digits only, between minDigits and maxDigits of them.
std::optional<int> Digits(std::string_view text, size_t minDigits, size_t maxDigits)
{
    // A size outside the range fails before any digit is read, so an empty part fails whenever
    // minDigits is at least 1.
    if (text.size() < minDigits || text.size() > maxDigits)
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::optional<size_t> Cp874Length(const std::string& utf8)
{
    const std::optional<std::string> bytes = Utf8ToCp874(utf8);
    if (!bytes)
        return std::nullopt;
    return bytes->size();
}

bool HasOnlyAllowedChars(const std::string& utf8)
{
    const std::optional<std::string> bytes = Utf8ToCp874(utf8);
    if (!bytes || bytes->empty())
        return false;
    for (char c : *bytes) {
        if (IsForbiddenNameByte(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

bool IsValidEmail(const std::string& utf8)
{
    const std::optional<std::string> bytes = Utf8ToCp874(utf8);
    if (!bytes || bytes->empty())
        return false;
    Scan state = Scan::Begin;
    // Starts at 1 because no row counts the label before the first domain period.
    int subdomains = 1;
    for (char ch : *bytes) {
        const auto c = static_cast<unsigned char>(ch);
        const Step* taken = nullptr;
        for (const Step& step : kEmailSteps) {
            if (step.from == state && step.accepts(c)) {
                taken = &step;
                break;
            }
        }
        if (!taken)
            return false;
        state = taken->to;
        if (taken->newSubdomain)
            ++subdomains;
    }
    return state == Scan::Subdomain && subdomains >= 2;
}

bool UserNameWarning(const std::string& utf8)
{
    const std::optional<size_t> length = Cp874Length(utf8);
    // HasOnlyAllowedChars already fails on empty text; the bounds count CP874 bytes, so "abc" (3)
    // warns while a 32-letter Thai name does not.
    return !HasOnlyAllowedChars(utf8) || !length || *length < 4 || *length > 32;
}

bool DisplayNameWarning(const std::string& utf8)
{
    const std::optional<size_t> length = Cp874Length(utf8);
    return !HasOnlyAllowedChars(utf8) || !length || *length > 32;
}

bool OptionalNameWarning(const std::string& utf8)
{
    // Empty text is accepted here, although DisplayNameWarning would flag it.
    return !utf8.empty() && DisplayNameWarning(utf8);
}

std::string BirthdayToSend(const Day& picked)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d 00:00:00", picked.year, picked.month, picked.day);
    std::string result = text;
    const std::optional<int> year = Digits(std::string_view(result).substr(0, 4), 4, 4);
    // Example: {2530, 5, 9} gives "2530-05-09 00:00:00"; 2530 is above 2400, so the year becomes
    // 1987.
    if (year && *year > 2400) {
        std::snprintf(text, sizeof text, "%d", *year - 543);
        result = text + result.substr(4);
    }
    // The comparison happens after the year is brought back, so a picked 2526-01-01 (2526 - 543 =
    // 1983) is also sent as empty.
    return result == "1983-01-01 00:00:00" ? std::string() : result;
}

std::optional<Day> ParseStoreBirthday(const std::string& text)
{
    // Checking the size first keeps the reads at 4 and 7 inside the string; anything after the
    // tenth character, such as a time, is ignored.
    if (text.size() < 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const std::string_view view(text);
    const auto year = Digits(view.substr(0, 4), 4, 4);
    const auto month = Digits(view.substr(5, 2), 2, 2);
    const auto day = Digits(view.substr(8, 2), 2, 2);
    if (!year || !month || !day)
        return std::nullopt;
    const Day result {*year, *month, *day};
    return IsRealDay(result) ? std::optional<Day>(result) : std::nullopt;
}

std::optional<Day> ParseProfileBirthday(const std::string& text)
{
    const size_t first = text.find('/');
    // When the first slash is missing, second stays npos and the whole text is refused.
    const size_t second = first == std::string::npos ? first : text.find('/', first + 1);
    if (second == std::string::npos)
        return std::nullopt;
    const std::string_view view(text);
    const auto month = Digits(view.substr(0, first), 1, 2);
    const auto day = Digits(view.substr(first + 1, second - first - 1), 1, 2);
    // The year runs to the end of the text and must be exactly four digits, so "5/9/1987" passes
    // while "5/9/87" or a trailing time fails.
    const auto year = Digits(view.substr(second + 1), 4, 4);
    if (!year || !month || !day)
        return std::nullopt;
    const Day result {*year, *month, *day};
    return IsRealDay(result) ? std::optional<Day>(result) : std::nullopt;
}

std::string GenderCode(Gender gender)
{
    switch (gender) {
    case Gender::Male:
        return "1";
    case Gender::Female:
        return "2";
    case Gender::Unspecified:
        break;
    }
    // Also reached for a value outside the three enumerators.
    return "0";
}

Gender GenderFromCode(const std::string& code)
{
    if (code == "1")
        return Gender::Male;
    if (code == "2")
        return Gender::Female;
    return Gender::Unspecified;
}

Gender GenderFromProfile(const std::string& word)
{
    if (word == "male")
        return Gender::Male;
    if (word == "female")
        return Gender::Female;
    return Gender::Unspecified;
}

}  // namespace quillby::account
