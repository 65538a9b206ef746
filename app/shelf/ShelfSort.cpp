#include "app/shelf/ShelfSort.h"

#include <array>

namespace quillby {

ShelfSortKey SortForChoice(int index)
{
    static const std::array<ShelfSortKey, 5> kChoices = {{
        {"last_open_date", SortOrder::Descending},
        {"book_name", SortOrder::Ascending},
        {"author", SortOrder::Ascending},
        {"publisher_name", SortOrder::Ascending},
        {"category_name", SortOrder::Ascending},
    }};
    if (index < 0 || index >= static_cast<int>(kChoices.size()))
        return kChoices[0];
    return kChoices[static_cast<std::size_t>(index)];
}

std::optional<int> SortChoiceFromSetting(const std::string& stored)
{
    if (stored.empty())
        return 0;
    if (stored.size() == 1 && stored[0] >= '0' && stored[0] <= '4')
        return stored[0] - '0';
    return std::nullopt;
}

}  // namespace quillby
