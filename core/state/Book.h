#pragma once

#include <string>
#include <vector>

namespace quillby {

// One `mybooks` row of the signed-in user, every column as stored (numbers as decimal text).
struct TBook {
    std::string BookId;
    std::string BookEdition;
    std::string BookName;
    std::string Author;
    std::string PublisherId;
    std::string PublisherName;
    std::string CategoryId;
    std::string CategoryName;
    std::string IsSample;
    std::string PackSize;
    std::string BuyDate;
    std::string PageCount;
    std::string RelatedBook;
    std::string RelatedScore;
    std::string FileType;  // "nvbk" for EPUB-structured books, anything else a page-image book
    std::string HasStruct;
    std::string ThumbnailPath;
    std::string BookIdOffset;
    std::string SubsId;  // empty for books, set for magazine issues
    std::string SubsName;
    std::string InvertReadDirection;

    bool IsEpub() const { return FileType == "nvbk"; }
    bool operator==(const TBook&) const = default;
};

// The in-memory index of the user's `mybooks` rows, in the order the rows came.
using TBookList = std::vector<TBook>;

// The record with this book id, or nullptr.
TBook* FindBook(TBookList& books, const std::string& bookId);
const TBook* FindBook(const TBookList& books, const std::string& bookId);

}  // namespace quillby
