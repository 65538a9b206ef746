#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/shelf/ShelfPorts.h"
#include "app/shelf/ShelfSort.h"

namespace quillby {

class LocalDatabase;

// One book on the thumbnail shelf, with what its cover's layers need.
struct ShelfRow {
    std::string bookId;
    std::string isNew;
    std::string downloadDate;  // "0" = not downloaded, else "yyyymmddhhnnss"
    std::string isSample;
    std::string hasNewEdition;
};

// How many characters of a store text (name, author, publisher, category) the list shelf reads:
// more than a list cell shows, so a longer text still shows cut, never the megabytes a store may
// send.
inline constexpr int kShelfTextChars = 257;

// One row of the list shelf; its texts are at most kShelfTextChars characters long.
struct ShelfListRow {
    std::string bookId;
    std::string bookName;
    std::string author;
    std::string publisherName;
    std::string categoryName;
    std::string lastOpenDate;
    std::string downloadDate;
};

// Which of the user's active books the shelf shows: a collection (none = every collection), the
// sort and the search box's text.
// The thumbnail shelf's rows: sorted by the lower-case form of the sort column.
std::vector<ShelfRow> LoadShelfRows(const LocalDatabase& database, const ShelfFilter& filter);
// The list shelf's rows: sorted by the column itself, rows without a name left out.
std::vector<ShelfListRow> LoadShelfListRows(const LocalDatabase& database, const ShelfFilter& filter);

}  // namespace quillby
