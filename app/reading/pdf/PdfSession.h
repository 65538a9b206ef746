#pragma once

#include <optional>
#include <string>

#include "app/reading/pdf/StartPage.h"

namespace quillby {

// The book open on the page-image screen apart from the widgets: which book, its page count, which
// opening this is, whether its start page was applied, and the decisions about where it opens,
// which page is stored when the reader leaves, and what a damaged pack or a colour change does.
class PdfSession {
public:
    struct Layout {
        int pageCount = 0;
        int packSize = 0;
    };
    // The book's row as laid out in packs; nothing when the row does not describe such a book or
    // the names could lead outside the book's folder (the files are fetched again).
    static std::optional<Layout> CheckRow(const std::string& bookId, const std::string& userName,
                                          const std::string& pageCount, const std::string& packSize);

    // The lite reader took the book: it is named, nothing else.
    void HandToLiteReader(const std::string& bookId);
    // A book that cannot open: a colour change's page is forgotten.
    void CannotOpen() { reopenAt_.reset(); }

    // Opening: a new opening of `bookId` starts; `Opened` says whether its packs opened.
    void Begin(const std::string& bookId, int pageCount);
    void Opened(bool open) { open_ = open; }
    unsigned Opening() const { return opening_; }
    // The page a colour change reopens at, taken once; then the store is not asked.
    std::optional<pdfreading::StartPage> TakeReopenPage();
    pdfreading::StartPage StartPageFor(const pdfreading::LocalPosition& local,
                                       const std::optional<std::string>& storeReply) const;
    // A store reply belongs to the opening still shown.
    bool Current(unsigned opening) const { return opening == opening_ && open_; }
    // The start page shows: from now on leaving stores the page.
    void StartApplied() { startApplied_ = open_; }

    // Position: the page the box's text leads to, nothing for a page the book does not have.
    std::optional<int> PageBoxTarget(const std::string& text) const;
    // The page to store for the view's page when the reader leaves, nothing before the start page
    // showed or for a page not of the book.
    std::optional<int> PageToStore(int viewPage) const;
    // Leaving stores anything at all.
    bool StoresOnLeaving() const { return open_ && startApplied_; }

    // A colour change reopens the book at `page` (the page it just stored, if any).
    void ReopenAt(std::optional<int> page) { reopenAt_ = page; }
    // A damaged pack of `bookId` is handled once per opening; true the first time.
    bool TakeDamage();
    // Leaving: a store reply still on its way belongs to no opening any more.
    void Close();

    const std::string& BookId() const { return bookId_; }
    int PageCount() const { return pageCount_; }
    bool IsOpen() const { return open_; }
    bool StartPageApplied() const { return startApplied_; }

private:
    std::string bookId_;
    int pageCount_ = 0;
    // Each opening has its own number: a store reply for an earlier one is dropped.
    unsigned opening_ = 0;
    bool open_ = false;
    bool startApplied_ = false;
    bool damageHandled_ = false;
    // A colour change reopens the book at the page it stored, without asking the store.
    std::optional<int> reopenAt_;
};

}  // namespace quillby
