#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shelf/ShelfPorts.h"

namespace quillby {

class LocalDatabase;

// The texts and ids of the collection buttons and menus, without widgets.

inline constexpr std::string_view kMoveMenuHintPrefix = "SubMenu";
inline constexpr std::string_view kShowMenuHintPrefix = "SubMainMenuCollection";
inline constexpr std::string_view kDuplicateCollectionText = "This collection name has already been use.";

// "Collection n" for the smallest n from 1 that `taken` refuses.
std::string NextFreeCollectionName(const std::function<bool(const std::string&)>& taken);

// A collection button: the name, two blanks and the count in parentheses.
std::string CollectionButtonCaption(const std::string& name, int count);
// All Books, My Shelf and the search result: the caption, one blank and the count.
std::string CountedCaption(const std::string& caption, int count);
// A name shown verbatim on a button or menu item: "&" would otherwise mark a shortcut letter.
std::string EscapeMnemonics(const std::string& text);

// A menu item's hint: the prefix and the collection id, "0000" standing for My Shelf ("0").
std::string CollectionHint(std::string_view prefix, const std::string& collectionId);
// The collection id a hint carries: up to 10 characters after the prefix, "0000" read as "0";
// nullopt when the hint does not start with the prefix.
std::optional<std::string> CollectionIdFromHint(std::string_view hint, std::string_view prefix);

// Library button 0's caption. A search showing on the shelf pages counts the books it shows;
// a search on any other page leaves the caption as it is (nullopt).
struct LibraryCaptionInput {
    bool searching = false;
    bool onShelfPage = false;  // page 0 or 5
    int shownCount = 0;  // the books the current search shows
    int allCount = 0;  // every book of the user on the shelf
};
std::optional<std::string> LibraryButtonCaption(const LibraryCaptionInput& input,
                                                const std::string& searchResultCaption,
                                                const std::string& allBooksCaption);

// The user's collections in table order.
std::vector<CollectionRow> LoadCollections(const LocalDatabase& database, const std::string& userName);

// Removes the named collection of the user and returns its books to My Shelf, reading its id and
// changing both tables in one transaction. Gives the id it removed (empty when there was none).
std::string DeleteCollectionReturningBooks(const LocalDatabase& database, const std::string& userName,
                                           const std::string& name);

// The counted captions of the collection group: My Shelf first, then one per collection row.
std::vector<std::string> CollectionCaptions(const LocalDatabase& database, const std::string& userName,
                                            const std::string& myShelfCaption, const std::vector<CollectionRow>& rows);

}  // namespace quillby
