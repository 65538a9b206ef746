#pragma once

#include <string>

namespace quillby {

class CancelToken;

// The signed-in user's mybooks row of a book, as the lite reader channel reads and writes it.
class ILiteBookRow {
public:
    virtual ~ILiteBookRow() = default;
    // "" when there is no such row or on any error.
    virtual std::string Get(const std::string& bookId, const std::string& column) = 0;
    virtual void Set(const std::string& bookId, const std::string& column, const std::string& value) = 0;
};

// The store's userOpenBook, asked off the user-interface thread; "" on any failure.
class IOpenBookQuery {
public:
    virtual ~IOpenBookQuery() = default;
    virtual std::string UserOpenBook(const std::string& token, const std::string& bookId,
                                     const CancelToken& cancel) = 0;
};

}  // namespace quillby
