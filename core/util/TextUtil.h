#pragma once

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

}  // namespace quillby
