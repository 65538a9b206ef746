#pragma once

#include <optional>
#include <string>

namespace quillby::account {

// The field rules of the sign-up and profile dialogs. Texts come in as UTF-8 and are judged as
// the store keeps them: as CP874 bytes, one byte a character. A character with no CP874 code is
// never allowed.

// Not empty, every character has a CP874 code, and none is a forbidden name character (blank and
// the punctuation !"#$%&'()*+,/:;<=>?[]^{|}).
bool HasOnlyAllowedChars(const std::string& utf8);
// Characters counted in CP874; nullopt when a character has no CP874 code.
std::optional<size_t> Cp874Length(const std::string& utf8);

// The e-mail address scanner: a local part of atoms or quoted text, an at sign, and at least two
// domain labels that start with a letter. Empty text is not an address.
bool IsValidEmail(const std::string& utf8);

// True when the field's red warning shows.
bool UserNameWarning(const std::string& utf8);  // 4 to 32 allowed characters
bool DisplayNameWarning(const std::string& utf8);  // 1 to 32 allowed characters
bool OptionalNameWarning(const std::string& utf8);  // empty, or 1 to 32 allowed characters

// A calendar day as the date picker holds it.
struct Day {
    int year = 1983;
    int month = 1;
    int day = 1;
    bool operator==(const Day&) const = default;
};
// The picker's day before anyone touched it; sent as "no birthday".
inline constexpr Day kUntouchedBirthday {1983, 1, 1};

// The birthday member of a request: "yyyy-mm-dd 00:00:00", a Buddhist-era year (above 2400)
// brought back by 543, and the untouched day sent as empty text.
std::string BirthdayToSend(const Day& picked);
// The store's "yyyy-mm-dd" (the first ten characters are read); nullopt when they are not a real day.
std::optional<Day> ParseStoreBirthday(const std::string& text);
// A social profile's "mm/dd/yyyy" (month and day may have one digit); nullopt when not a real day.
std::optional<Day> ParseProfileBirthday(const std::string& text);

// Gender as the store sends and takes it.
enum class Gender { Unspecified, Male, Female };
std::string GenderCode(Gender gender);  // "0", "1", "2"
Gender GenderFromCode(const std::string& code);  // "1" male, "2" female, anything else unspecified
Gender GenderFromProfile(const std::string& word);  // "male", "female", anything else unspecified
inline std::string NewsLetterCode(bool wanted)
{
    return wanted ? "1" : "0";
}

}  // namespace quillby::account
