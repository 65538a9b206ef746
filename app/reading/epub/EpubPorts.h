#pragma once

#include <string>

#include "core/ws/CancelToken.h"

namespace quillby {

// The EPUB screen's view of the local database: the open book's mybooks row and the users row.
class IEpubRecords {
public:
    virtual ~IEpubRecords() = default;
    virtual std::string BookField(const std::string& column, const std::string& bookId) = 0;  // "" when missing
    virtual void SetBookField(const std::string& column, const std::string& bookId, const std::string& value) = 0;
    virtual std::string UserField(const std::string& column) = 0;  // "" when it cannot be read
    virtual void SetUserField(const std::string& column, const std::string& value) = 0;
};

// The store calls of the EPUB screen. They run on the task pool; the token and book id are copied
// when the task starts.
class IEpubStore {
public:
    virtual ~IEpubStore() = default;
    // userOpenBook's raw reply, "" on any failure.
    virtual std::string UserOpenBook(const std::string& token, const std::string& bookId,
                                     const CancelToken& cancel) = 0;
    // The reading report; its reply is not read.
    virtual void SetReadingPageEpub(const std::string& token, const std::string& position, const std::string& chapter,
                                    const std::string& bookId, const CancelToken& cancel) = 0;
};

}  // namespace quillby
