#pragma once

namespace quillby {

// The five ways the shelf can be sorted, in the order of the sort combo box and its menu items.
enum class ShelfSortKey { RecentActivity = 0, Title, Author, Publisher, Category };

// The shelf's sort, kept with the state the areas share; recent activity newest first to begin with.
struct ShelfSort {
    ShelfSortKey key = ShelfSortKey::RecentActivity;
    bool descending = true;

    bool operator==(const ShelfSort&) const = default;
};

}  // namespace quillby
