/*
 * Finds a book by id with a linear scan; with duplicate ids the first row wins.
 */
#include "core/state/Book.h"

#include <algorithm>

namespace quillby {

TBook* FindBook(TBookList& books, const std::string& bookId)
{
    const auto it = std::find_if(books.begin(), books.end(), [&](const TBook& b) { return b.BookId == bookId; });
    return it != books.end() ? &*it : nullptr;
}

const TBook* FindBook(const TBookList& books, const std::string& bookId)
{
    // The non-const overload only reads the list, so this cast just shares one search.
    return FindBook(const_cast<TBookList&>(books), bookId);
}

}  // namespace quillby
