#pragma once

#include <optional>
#include <string>

namespace quillby::pdfreading {

// Where a page-image book opens: the local reading position, or the store's when another device
// read the book later. Everything here is plain text in, a page out, so it runs on any thread.

// The local position, read from the book's row before anything else may rewrite it.
struct LocalPosition {
    std::string currentPage;  // mybooks.current_page
    std::string lastOpenDate;  // mybooks.last_open_date, "yyyymmddhhnnss"
};

struct StartPage {
    int page = 1;
    // The debug-log line that says how the page was found.
    std::string logLine;
};

// The page to open at. `storeReply` is the userOpenBook reply when positions are synchronised
// (empty text when the request failed), nullopt when they are not.
StartPage ChooseStartPage(const LocalPosition& local, const std::optional<std::string>& storeReply, int pageCount);

// The page stored when the reader leaves the book: the view's page when it is a page of the
// book (the view answers 0 before its first layout), otherwise nothing is stored.
std::optional<int> PageToStore(int viewPage, int pageCount);

}  // namespace quillby::pdfreading
