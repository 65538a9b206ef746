// Leaving a book: the reading position stored and reported, back to the shelf, a damaged pack,
// and the colour change that reopens the book where it was.
#include <QLabel>
#include <QSlider>
#include <QTimer>

#include "app/reading/pdf/ColourModes.h"
#include "app/reading/pdf/PageRendering.h"
#include "app/reading/pdf/PdfScreen.h"
#include "app/reading/pdf/PositionReports.h"
#include "app/reading/pdf/StartPage.h"
#include "app/seams/AppServices.h"
#include "app/seams/Clock.h"
#include "app/seams/MessageBoxes.h"
#include "app/widgets/Text.h"
#include "core/db/LocalDatabase.h"
#include "core/state/Global.h"
#include "core/util/TimeStamp.h"
#include "core/ws/StoreClient.h"
#include "engines/bookview/GLBookRenderer.h"

namespace quillby {

namespace {

// Shown once per opening, after the damaged book has been queued for download again.
const char* const kDamagedText = "The files of this book are damaged. It will be downloaded again.";

}  // namespace

// Returns nothing when there is no book view, when the session does not store yet (before the
// start page showed), or when the view's page is not one of the book's. Otherwise it writes the
// page to current_page and, with last-read sync on, also reports the same text to the store.
std::optional<int> PdfScreen::StorePage()
{
    if (!links_ || !bookView_)
        return std::nullopt;
    // Left before a scroll settled: the page it brings into view is the one kept.
    bookView_->SettleCurrentPage();
    const std::optional<int> page = session_.PageToStore(bookView_->GetCurrentPage());
    if (!page)
        return std::nullopt;
    const std::string text = std::to_string(*page);
    SetBookField(session_.BookId(), "current_page", text);
    if (SyncLastReadOn())
        ReportPage(session_.BookId(), text);
    return page;
}

void PdfScreen::ReportPage(const std::string& bookId, const std::string& page)
{
    const TUser* user = links_->global.CurrentUser.get();
    if (!user)
        return;
    // Each report gets its own handle, which is added to reports_ before the task is handed to the
    // pool.
    auto handle = std::make_shared<TaskHandle>();
    reports_->Add(handle);
    links_->pool.Submit(handle, [store = &links_->store, token = user->Token, page, bookId](const CancelToken&) {
        // The reply is not read: a report that fails is not repeated.
        store->WsSetReadingPagePdf(token, page, bookId, nullptr);
    });
}

// Stores nothing until the open book's start page has been applied; after that, it stores the
// page, the zoom slider value under "nuv zoom", and the local time as last_open_date for later
// openings to weigh against the store.
void PdfScreen::StoreLeavingPosition()
{
    if (!links_ || !session_.StoresOnLeaving())
        return;
    StorePage();
    links_->settings.Set("nuv zoom", std::to_string(toolbar_.zoomTrack->value()));
    SetBookField(session_.BookId(), "last_open_date", LocalStamp(links_->clock.Now()));
}

void PdfScreen::SaveReadingPosition()
{
    StoreLeavingPosition();
}

void PdfScreen::ButtonBackClick()
{
    CloseTips();
    if (fullScreen_)
        LeaveFullScreen();
    // Stored while the book is still open, because StoresOnLeaving needs the session open with its
    // start page applied.
    StoreLeavingPosition();
    const TUser* user = links_ ? links_->global.CurrentUser.get() : nullptr;
    window()->setWindowTitle(QStringLiteral("Quillby E-Library - ") + Shown(user ? user->DisplayName : std::string()) +
                             QStringLiteral("'s shelf"));
    CloseBook();
    rightToLeft_.notice->hide();
    rightToLeft_.timer->stop();
    if (links_)
        links_->lite.CloseMediaViewer();
    emit ShelfRequested();
}

void PdfScreen::PackDamaged(const std::string& bookId)
{
    // Only the first damage report of an opening gets through TakeDamage; any later one in the
    // same opening returns here, so the warning shows once.
    if (!links_ || !session_.TakeDamage())
        return;
    // The shelf is shown only when the damaged book is the one on screen, and its position is
    // stored as on a normal leave.
    if (session_.IsOpen() && bookId == session_.BookId())
        ButtonBackClick();
    links_->requeue.QueueBookAgain(bookId);
    links_->messages.Warning(window(), Q(kDamagedText));
}

void PdfScreen::ColourModeClick(int mode)
{
    if (!links_)
        return;
    TUser* user = links_->global.CurrentUser.get();
    if (!user || user->ColorMode == mode)
        return;
    // The slider value is kept before the reopen and set back by SetZoomPosition afterwards.
    const int zoom = toolbar_.zoomTrack->value();
    user->ColorMode = mode;
    links_->users.Set("colorMode", pdfreading::ColourModeSetting(mode));
    const bool wasOpen = session_.IsOpen();
    std::optional<int> page;
    // With nothing stored, page stays empty, so ReopenAt leaves no reopen page and the new opening
    // chooses its start page the usual way.
    if (session_.StoresOnLeaving()) {
        page = StorePage();
        links_->settings.Set("nuv zoom", std::to_string(zoom));
    }
    if (!wasOpen)
        return;
    if (bookView_)
        bookView_->CloseBook();
    // In the book view, the reopening takes this page through TakeReopenPage and does not ask the
    // store; in lite mode, HandToLiteReader drops it.
    session_.ReopenAt(page);
    OpenPdfBook(session_.BookId());
    if (links_->rendering)
        links_->rendering->ClearBookOpened();
    SetZoomPosition(zoom);
}

}  // namespace quillby
