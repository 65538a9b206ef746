#pragma once

#include <charconv>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>

namespace quillby {

// 1-based position of the last '.' in the text; 0 when there is none.
int LastDotPos(const std::string& text);

// The text with every double-quote character doubled.
std::string EscapeDoubleQuotes(const std::string& text);

// The value of one hexadecimal digit (either case); -1 for any other character.
int HexValue(char c);

// True when `text` is one or more ASCII decimal digits (book ids, bare numbers, versions).
bool IsDecimalDigits(std::string_view text);

// The text with A-Z made a-z and every other byte as it was: the rule of protocol words, file
// name extensions and the store's flags, where the C library's locale must not fold UTF-8 bytes.
std::string AsciiLower(std::string_view text);
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix);

// The text without the blanks (space, tab, CR, LF) at either end: what settings files, header
// lines, machine ids and XML text carry around a value.
std::string Trim(std::string_view text);
std::string_view TrimmedView(std::string_view text);  // the same, within `text`

// A whole decimal number: an optional sign and digits with nothing else but blanks at either end,
// in the range of `Number`; nothing otherwise. Store members, database columns and the page boxes
// all read numbers by this one rule.
template <std::integral Number>
std::optional<Number> WholeNumber(std::string_view text)
{
    text = TrimmedView(text);
    if (text.starts_with('+') && !text.starts_with("+-"))
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    Number value {};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace quillby
