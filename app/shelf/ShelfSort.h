#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/state/ShelfSortOrder.h"

namespace quillby {

// What a menu item or the combo box picks: recent activity newest first, the others A to Z.
ShelfSort SortFor(ShelfSortKey key);
// The mybooks column a key sorts by; only these five names ever reach an ORDER BY.
std::string_view SortColumn(ShelfSortKey key);
// The "nuv sort" setting: missing or "0".."4"; any other value keeps the current sort.
std::optional<ShelfSortKey> SortKeyFromSetting(const std::string& value);
// A list-view column header: "Status" (and anything unknown) sorts nothing.
std::optional<ShelfSortKey> SortKeyForListColumn(std::string_view caption);

}  // namespace quillby
