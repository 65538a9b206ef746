#pragma once

#include <optional>
#include <string>

namespace quillby {

// The direction of the shelf's sort; the shelf query turns it into its ORDER BY keyword.
enum class SortOrder { Ascending, Descending };

// A sort of the shelf: the mybooks column and its direction.
struct ShelfSortKey {
    std::string column;
    SortOrder order;
};

// The sort of each item of the sort box: 0 recent activity (newest first), 1 title, 2 author,
// 3 publisher, 4 category (A to Z). An index outside 0..4 gives recent activity.
ShelfSortKey SortForChoice(int index);

// The stored "nuv sort": missing or "0".."4" name a sort box item; anything else none, and the
// shelf keeps the sort it has.
std::optional<int> SortChoiceFromSetting(const std::string& stored);

}  // namespace quillby
