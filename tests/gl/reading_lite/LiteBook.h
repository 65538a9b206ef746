#pragma once

#include <filesystem>
#include <string>

#include "core/db/LocalDatabase.h"
#include "core/db/SchemaUpgrade.h"
#include "tests/gl/bookview/GeneratedBook.h"
#include "tests/support/TestEnvironment.h"
#include "tests/unit/db/DbTestSupport.h"

namespace quillby::test {

// The book the lite reader tests open: 7 pages in packs of 3, of user "ann", on its page 1.
inline constexpr int kLitePages = 7;
inline const char* const kLiteUser = "ann";
inline const char* const kLiteBook = "4711";

struct LiteBook {
    std::filesystem::path root;
    std::string folder;  // ends in '/'
    std::string databasePath;
};

// The book in <fresh temp folder>/ann/4711/ and a database beside it with the book's row, which
// also sets `column` (one of the test's own) to `value`.
inline LiteBook MakeLiteBook(const char* tempName, const char* column, const std::string& value)
{
    LiteBook book;
    book.root = MakeTempDir(tempName);
    book.folder = (book.root / kLiteUser / kLiteBook).string() + "/";
    WriteGeneratedBook(book.folder, kLiteBook, kLitePages, 3);
    book.databasePath = (book.root / "tomeva.dll").string();
    UpgradeDatabase({book.databasePath, TemplateDatabasePath().string(), {}});
    LocalDatabase(book.databasePath)
        .Open()
        .Execute(
            std::string("INSERT INTO mybooks (user_name, book_id, book_name, page_count, pack_size, current_page, ") +
                column + ") VALUES (?, ?, 'Tales', '7', '3', '1', ?)",
            {std::string(kLiteUser), std::string(kLiteBook), value});
    return book;
}

}  // namespace quillby::test
