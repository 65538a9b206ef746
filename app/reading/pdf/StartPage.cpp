/*
 * Chooses the page a page-image book opens at, from the local position and, when given, the
 * store's reply. It also checks the page the reader leaves on before it is stored. ChooseStartPage
 * reads the local page first and lets SynchronisedPage replace it only when the store's reading
 * date is later. Any page outside 1..pageCount then falls back to page 1.
 */
#include "app/reading/pdf/StartPage.h"

#include "core/util/TextUtil.h"
#include "core/util/TimeStamp.h"
#include "core/ws/StoreReply.h"

namespace quillby::pdfreading {

namespace {

int NotNegative(int page)
{
    return page < 0 ? 0 : page;
}

// The store's page when its reading date is later than the local one; the local page otherwise,
// and on any failure to read the reply.
int SynchronisedPage(int localPage, const std::string& localDate, const std::string& reply)
{
    const auto parsed = StoreReply::Parse(reply);
    if (!parsed)
        return localPage;
    const auto data = parsed->DataObject();
    if (!data)
        return localPage;
    const auto storePage = data->Text("current_page_pdf");
    if (!storePage)
        return localPage;
    const auto local = StampDateTime(localDate);
    const auto reading = StoreDateTime(data->Text("reading_pdf_date", ""));
    // server_datetime is only checked to be a readable date; its value takes no part in the
    // choice.
    if (!local || !reading || !StoreDateTime(data->Text("server_datetime", "")))
        return localPage;
    // Equal dates keep the local page: the store's page wins only when its reading date is
    // strictly later.
    if (*local < *reading) {
        const auto page = WholeNumber<int>(*storePage);
        // A store page that is not a whole number keeps the local page. A negative one becomes 0,
        // which the range check in ChooseStartPage then turns into page 1.
        return page ? NotNegative(*page) : localPage;
    }
    return localPage;
}

}  // namespace

StartPage ChooseStartPage(const LocalPosition& local, const std::optional<std::string>& storeReply, int pageCount)
{
    const auto localPage = WholeNumber<int>(local.currentPage);
    if (!localPage)
        return {1, "add queue - goPage(1) - no current_page value found! on exception"};
    int page = NotNegative(*localPage);
    if (storeReply)
        page = SynchronisedPage(page, local.lastOpenDate, *storeReply);
    if (page > 0 && page <= pageCount)
        return {page, "add queue - goPage(" + std::to_string(page) + ") - current_page value found! normal"};
    // Reached for page 0, for example a negative local page raised to 0, or for a page past
    // pageCount, such as page 12 of a 10-page book.
    return {1, "add queue - goPage(1) - no current_page value found!"};
}

std::optional<int> PageToStore(int viewPage, int pageCount)
{
    if (viewPage < 1 || viewPage > pageCount)
        return std::nullopt;
    return viewPage;
}

}  // namespace quillby::pdfreading
