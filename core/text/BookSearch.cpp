/*
 * Decides whether the search box holds a query and matches the query against a book's name, author
 * and publisher as a case-insensitive substring. It also percent-encodes the query for the store
 * page, making one replacement pass for each listed character in turn.
 */
#include "core/text/BookSearch.h"

#include <array>
#include <utility>

#include "core/util/DebugLog.h"
#include "core/util/TextUtil.h"

namespace quillby {
namespace {

// The percent sign comes first so that inserted codes are not encoded again.
constexpr std::array<std::pair<char, std::string_view>, 27> kEscapes = {{
    {'%', "%25"}, {'!', "%21"}, {'@', "%40"},  {'#', "%23"}, {' ', "%20"}, {'$', "%24"}, {'^', "%5E"},
    {'&', "%26"}, {'*', "%2A"}, {'(', "%28"},  {')', "%29"}, {'-', "%2D"}, {'+', "%2B"}, {'/', "%2F"},
    {'.', "%2E"}, {'"', "%22"}, {'\'', "%27"}, {'~', "%7E"}, {'=', "%3D"}, {'<', "%3C"}, {'>', "%3E"},
    {':', "%3A"}, {';', "%3B"}, {'?', "%3F"},  {',', "%2C"}, {'[', "%5B"}, {']', "%5D"},
}};

}  // namespace

// The whole box text is compared with the placeholder, so a query that merely contains the
// placeholder text is still a search.
bool IsSearch(std::string_view boxText)
{
    return !boxText.empty() && boxText != kSearchPlaceholder;
}

bool SearchMatches(std::string_view search, std::string_view bookName, std::string_view author,
                   std::string_view publisherName)
{
    // Without this check an empty needle would be found at offset 0 of every field and match every
    // book.
    if (search.empty())
        return false;
    const std::string needle = AsciiLower(search);
    for (const std::string_view field : {bookName, author, publisherName})
        if (AsciiLower(field).find(needle) != std::string::npos)
            return true;
    return false;
}

std::string EscapeSearchText(std::string_view text)
{
    std::string out(text);
    // Order matters: with '%' first, "50% off" becomes "50%25 off" and the space pass then gives
    // "50%25%20off". Had the space gone first, the '%' pass would turn "%20" into "%2520".
    for (const auto& [character, code] : kEscapes) {
        // With logging on, every call logs all 27 table characters, whether present or not.
        DebugLog(std::string("search for: ") + character + " to replace with " + std::string(code));
        // A character absent from the text skips the rebuild.
        if (out.find(character) == std::string::npos)
            continue;
        DebugLog(std::string("replace: ") + character + " with " + std::string(code));
        std::string replaced;
        replaced.reserve(out.size());
        for (const char c : out) {
            if (c == character)
                replaced += code;
            else
                replaced += c;
        }
        out = std::move(replaced);
    }
    return out;
}

}  // namespace quillby
