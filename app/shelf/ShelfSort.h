#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/state/ShelfSortOrder.h"

namespace quillby {

// What a menu item or the combo box picks: recent activity newest first, the others A to Z.
ShelfSort SortFor(ShelfSortKey key);
// The "nuv sort" setting: missing or "0".."4"; any other value keeps the current sort.
std::optional<ShelfSortKey> SortKeyFromSetting(const std::string& value);

// The list shelf's columns, left to right.
enum class ShelfListColumn { Title = 0, Author, Publisher, Category, ModifiedDate, Status };
inline constexpr int kShelfListColumns = static_cast<int>(ShelfListColumn::Status) + 1;

// What a click on a list column's header sorts by: "Status" sorts nothing.
std::optional<ShelfSortKey> SortKeyForListColumn(ShelfListColumn column);

}  // namespace quillby
