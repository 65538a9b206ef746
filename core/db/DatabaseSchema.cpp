/*
 * Holds fixed lists of the table and column names of the local library database and answers, by
 * exact and case-sensitive comparison, whether a table or a table.column pair is on them.
 */
#include "core/db/DatabaseSchema.h"

#include <algorithm>
#include <array>

namespace quillby {
namespace {

// Names are compared exactly, so a mixed-case name such as colorMode must be passed as written
// here.
constexpr std::array<std::string_view, 19> kUsersColumns = {
    "user_name",    "enc_token",    "enc_user_id",     "firstname",           "lastname",       "gender",
    "birthday",     "email",        "mybooks_version", "colorMode",           "doublePageMode", "fontFamily",
    "fontSize",     "display_name", "lite_mode",       "is_facebook_matched", "mode_switching", "lite_mode_hint_count",
    "syncLastRead",
};

constexpr std::array<std::string_view, 35> kMybooksColumns = {
    "user_name",
    "book_id",
    "book_edition",
    "book_name",
    "author",
    "publisher_id",
    "publisher_name",
    "category_id",
    "category_name",
    "is_sample",
    "buy_date",
    "last_open_date",
    "has_new_edition",
    "is_new",
    "has_struct",
    "file_type",
    "related_book",
    "related_score",
    "subs_id",
    "subs_name",
    "book_id_offset",
    "pack_size",
    "page_count",
    "book_filesize",
    "sample_filesize",
    "is_active",
    "collection_id",
    "download_date",
    "current_page",
    "current_chapter",
    "invert_read_direction",
    "refresh_name",
    "thumbnail_path",
    "language",
    "moving_to_cloud",
};

constexpr std::array<std::string_view, 3> kCollectionsColumns = {"collection_id", "user_name", "collection_name"};

// Linear search, which is enough for lists of at most 35 names.
template <size_t N>
bool Contains(const std::array<std::string_view, N>& list, std::string_view name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

// Only these three tables are known; because the comparison is exact, "Users" is unknown.
bool IsKnownTable(std::string_view table)
{
    return table == "users" || table == "mybooks" || table == "collections";
}

// A table other than the three known ones has no known columns, so the result is false.
bool IsKnownColumn(std::string_view table, std::string_view column)
{
    if (table == "users")
        return Contains(kUsersColumns, column);
    if (table == "mybooks")
        return Contains(kMybooksColumns, column);
    if (table == "collections")
        return Contains(kCollectionsColumns, column);
    return false;
}

}  // namespace quillby
