#pragma once

#include <string>
#include <string_view>

namespace quillby {

// The search box's placeholder; showing it means no search.
inline constexpr std::string_view kSearchPlaceholder = "Type to search books";

// True when the box holds a search (not empty, not the placeholder).
bool IsSearch(std::string_view boxText);

// A book matches when the search text occurs in its name, author or publisher (not its category),
// with only the letters A to Z compared without regard to case; Thai and every other character
// compare as they are. An empty search matches nothing.
bool SearchMatches(std::string_view search, std::string_view bookName, std::string_view author,
                   std::string_view publisherName);

// The search text as the store's My Cloud page expects it: 27 characters percent-encoded with
// upper-case digits ("50% off" -> "50%25%20off"); everything else, the backslash included, as it is.
std::string EscapeSearchText(std::string_view text);

}  // namespace quillby
