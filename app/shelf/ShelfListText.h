#pragma once

#include <string>
#include <string_view>

namespace quillby {

// A list row's "Modified date": "yyyymmddhhnnss" shown as "dd/mm/yyyy hh:nn"; a book never
// opened shows the separators alone ("// :").
std::string FormatModifiedDate(std::string_view lastOpenDate);

// The list's "Status" column and the row's background.
struct ListStatus {
    enum class Colour { Window, Silver, InactiveCaption };
    std::string text;
    Colour colour;
};
ListStatus ListStatusFor(std::string_view downloadDate, bool queued);
// The status while a download runs.
std::string DownloadingStatus(int percent);

}  // namespace quillby
