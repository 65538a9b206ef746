#pragma once

#include <string>
#include <string_view>

namespace quillby {

// The tables of the local library database and every column the program reads or writes in them
// (after the upgrade to kCurrentSchemaVersion). Column and table names placed into SQL text come
// only from these lists; every value is bound.
inline constexpr int kTemplateSchemaVersion = 11;
inline constexpr int kCurrentSchemaVersion = 22;

bool IsKnownTable(std::string_view table);
bool IsKnownColumn(std::string_view table, std::string_view column);

}  // namespace quillby
