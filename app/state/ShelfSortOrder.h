#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace quillby {

// The five ways the shelf can be sorted, in the order of the sort combo box and its menu items.
enum class ShelfSortKey { RecentActivity = 0, Title, Author, Publisher, Category };

// The shelf's sort, kept with the state the areas share; recent activity newest first to begin with.
struct ShelfSort {
    ShelfSortKey key = ShelfSortKey::RecentActivity;
    bool descending = true;

    bool operator==(const ShelfSort&) const = default;
};

// The book table's column a sort orders by.
constexpr std::string_view SortColumn(ShelfSortKey key)
{
    constexpr std::array<std::string_view, 5> kColumns = {"last_open_date", "book_name", "author", "publisher_name",
                                                          "category_name"};
    return kColumns[static_cast<std::size_t>(key)];
}

}  // namespace quillby
