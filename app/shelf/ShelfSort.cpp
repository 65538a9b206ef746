/*
 * Maps sort choices to sort orders. SortFor sets descending only for recent activity.
 * SortKeyFromSetting parses the stored setting, and SortKeyForListColumn maps a list column's
 * header to its sort key.
 */
#include "app/shelf/ShelfSort.h"

namespace quillby {
ShelfSort SortFor(ShelfSortKey key)
{
    return {key, key == ShelfSortKey::RecentActivity};
}

std::optional<ShelfSortKey> SortKeyFromSetting(const std::string& value)
{
    // A missing setting means the default, recent activity.
    if (value.empty())
        return ShelfSortKey::RecentActivity;
    // Only a single digit 0 to 4 is accepted, e.g. "3" gives the key whose value is 3; "5", "03"
    // or "x" give nullopt.
    if (value.size() == 1 && value[0] >= '0' && value[0] <= '4')
        return static_cast<ShelfSortKey>(value[0] - '0');
    return std::nullopt;
}

std::optional<ShelfSortKey> SortKeyForListColumn(ShelfListColumn column)
{
    switch (column) {
    case ShelfListColumn::Title:
        return ShelfSortKey::Title;
    case ShelfListColumn::Author:
        return ShelfSortKey::Author;
    case ShelfListColumn::Publisher:
        return ShelfSortKey::Publisher;
    case ShelfListColumn::Category:
        return ShelfSortKey::Category;
    case ShelfListColumn::ModifiedDate:
        return ShelfSortKey::RecentActivity;
    // Status has no sort key, so it falls through to nullopt.
    case ShelfListColumn::Status:
        break;
    }
    return std::nullopt;
}

}  // namespace quillby
