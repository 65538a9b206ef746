/*
 * Keeps the state of the book open on the page-image screen apart from its widgets, and passes
 * start-page, page-box and stored-page decisions to the pdfreading rules together with the book's
 * page count. Begin and Close each raise the opening number, so a store reply tagged with an
 * earlier number fails Current and is dropped. Opened and StartApplied together decide whether
 * leaving stores a position. A page set by ReopenAt is used once by TakeReopenPage, and
 * HandToLiteReader or CannotOpen discard it.
 */
#include "app/reading/pdf/PdfSession.h"

#include "app/reading/pdf/ZoomRules.h"
#include "core/paths/DataFolders.h"
#include "core/util/TextUtil.h"

namespace quillby {

std::optional<PdfSession::Layout> PdfSession::CheckRow(const std::string& bookId, const std::string& userName,
                                                       const std::string& pageCount, const std::string& packSize)
{
    const std::optional<int> pages = WholeNumber<int>(pageCount);
    const std::optional<int> pack = WholeNumber<int>(packSize);
    // Counts of zero or below, and text WholeNumber cannot read, are refused just like invalid
    // names; for example, page_count "0" with any pack size gives nothing.
    if (!IsValidBookId(bookId) || !IsValidUserName(userName) || !pages || *pages <= 0 || !pack || *pack <= 0)
        return std::nullopt;
    return Layout {*pages, *pack};
}

void PdfSession::HandToLiteReader(const std::string& bookId)
{
    reopenAt_.reset();
    bookId_ = bookId;
}

void PdfSession::Begin(const std::string& bookId, int pageCount)
{
    bookId_ = bookId;
    pageCount_ = pageCount;
    ++opening_;
    // Damage handling and the start-page flag restart with each opening, so the new opening can
    // report damage once and stores nothing before its own start page shows.
    damageHandled_ = false;
    startApplied_ = false;
}

std::optional<pdfreading::StartPage> PdfSession::TakeReopenPage()
{
    if (!reopenAt_)
        return std::nullopt;
    // The page it just stored, without asking the store, whose answer could be older than the
    // report still on its way.
    const int page = *reopenAt_;
    reopenAt_.reset();
    // Only the page is known here, so the last-open date is left empty and no store reply is
    // given; the rule still checks the page against the count.
    return pdfreading::ChooseStartPage({std::to_string(page), {}}, std::nullopt, pageCount_);
}

pdfreading::StartPage PdfSession::StartPageFor(const pdfreading::LocalPosition& local,
                                               const std::optional<std::string>& storeReply) const
{
    return pdfreading::ChooseStartPage(local, storeReply, pageCount_);
}

std::optional<int> PdfSession::PageBoxTarget(const std::string& text) const
{
    return pdfreading::PageBoxTarget(text, pageCount_);
}

std::optional<int> PdfSession::PageToStore(int viewPage) const
{
    if (!StoresOnLeaving())
        return std::nullopt;
    return pdfreading::PageToStore(viewPage, pageCount_);
}

bool PdfSession::TakeDamage()
{
    if (damageHandled_)
        return false;
    damageHandled_ = true;
    return true;
}

void PdfSession::Close()
{
    ++opening_;
    open_ = false;
    startApplied_ = false;
}

}  // namespace quillby
