// Opening a book: the lite reader or the book view, the book's rows, its packs and its start page.
#include <cmath>
#include <filesystem>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>

#include "app/reading/pdf/ColourModes.h"
#include "app/reading/pdf/PageRendering.h"
#include "app/reading/pdf/PdfScreen.h"
#include "app/reading/pdf/StartPage.h"
#include "app/seams/AppServices.h"
#include "app/seams/MessageBoxes.h"
#include "app/tasks/UiTasks.h"
#include "app/widgets/Text.h"
#include "core/db/LocalDatabase.h"
#include "core/paths/DataFolders.h"
#include "core/state/Global.h"
#include "core/util/DebugLog.h"
#include "core/ws/StoreClient.h"
#include "engines/bookview/GLBookRenderer.h"

namespace quillby {

namespace {

const char* const kCannotOpenText = "This book cannot be opened. It will be downloaded again.";

}  // namespace

std::string PdfScreen::UserName() const
{
    const TUser* user = links_ ? links_->global.CurrentUser.get() : nullptr;
    return user ? user->UserName : std::string();
}

std::string PdfScreen::BookField(const std::string& bookId, const char* column) const
{
    return LocalDatabase(links_->databasePath).GetBookField(UserName(), column, bookId);
}

void PdfScreen::SetBookField(const std::string& bookId, const char* column, const std::string& value) const
{
    LocalDatabase(links_->databasePath).SetBookField(UserName(), column, bookId, DbValue(value));
}

bool PdfScreen::SyncLastReadOn() const
{
    return links_ && links_->users.Get("syncLastRead") == "1";
}

void PdfScreen::OpenPdfBook(const std::string& bookId)
{
    if (!links_)
        return;
    ILiteReader& lite = links_->lite;
    const bool liteMode = lite.LiteModeOn();
    lite.CloseLiteReader();
    lite.CloseMediaViewer();
    if (liteMode) {
        if (session_.IsOpen()) {
            CloseBook();
            emit ShelfRequested();
        }
        session_.HandToLiteReader(bookId);
        lite.OpenInLiteReader(bookId);
        return;
    }
    OpenInBookView(bookId);
}

void PdfScreen::BookCannotOpen(const std::string& bookId, const QString& text)
{
    session_.CannotOpen();
    links_->requeue.QueueBookAgain(bookId);
    links_->messages.Warning(window(), text);
}

void PdfScreen::OpenInBookView(const std::string& bookId)
{
    if (!links_)
        return;
    // A row that does not describe a book laid out in packs, or names that could lead outside
    // the book's folder, do not open; the files are fetched again.
    const std::optional<PdfSession::Layout> layout =
        PdfSession::CheckRow(bookId, UserName(), BookField(bookId, "page_count"), BookField(bookId, "pack_size"));
    if (!layout) {
        BookCannotOpen(bookId, Q(kCannotOpenText));
        return;
    }
    if (session_.IsOpen())
        CloseBook();

    const bool hasStruct = BookField(bookId, "has_struct") == "1";
    links_->users.Set("mode_switching", "0");
    const bool invert = BookField(bookId, "invert_read_direction") == "1";
    if (links_->rendering)
        links_->rendering->SetInvertReadDirection(invert);
    if (bookView_)
        bookView_->SetInvertReadDirection(invert);

    session_.Begin(bookId, layout->pageCount);
    emit ReadingShown();
    if (bookView_) {
        bookView_->InitGL();
        bookView_->SetOnViewEvent(
            [this](GLBookRenderer&, const QString& name, double value) { BookViewEvent(name, value); });
    }
    toolbar_.openStruct->setVisible(hasStruct);

    std::string colour;
    try {
        colour = links_->users.Get("colorMode");
    } catch (...) {
        // A row that cannot be read reads as day.
    }
    const int mode = pdfreading::ColourModeFromSetting(colour);
    if (TUser* user = links_->global.CurrentUser.get())
        user->ColorMode = mode;
    if (links_->rendering)
        links_->rendering->SetColorMode(mode);

    toolbar_.pageCount->setText(QStringLiteral("/") + QString::number(layout->pageCount));
    {
        const QSignalBlocker block(scrollBarReader_);
        scrollBarReader_->setRange(1, layout->pageCount);
    }
    const TUser* user = links_->global.CurrentUser.get();
    window()->setWindowTitle(QStringLiteral("Quillby E-Library - ") + Shown(user ? user->DisplayName : std::string()) +
                             QStringLiteral("'s ") + Shown(BookField(bookId, "book_name")));

    if (fullScreen_)
        LeaveFullScreen();
    if (bookView_)
        bookView_->SetFullScreen(false);
    for (QWidget* control : {fullScreenButtons_.panel, fullScreenButtons_.backward, fullScreenButtons_.forward})
        control->hide();

    const std::string bookFolder = links_->resourceFolder + UserName() + "/" + bookId + "/";
    session_.Opened(OpenBookPacks(bookId, bookFolder, layout->pageCount, layout->packSize));
    ChooseStartPage(bookId);

    if (invert)
        ShowRightToLeftHint();
    else
        rightToLeft_.notice->hide();
    LayOut();
    if (tips_.showTips->isChecked())
        ShowTipsOnceThePageShows();
    if (links_->users.Get("doublePageMode") == "0")
        Singlepage1Click();
    else
        Twopage1Click();
    toolbar_.zoomBox->setText(QString::number(toolbar_.zoomTrack->value()));
    panelBookView_->setFocus();
    links_->lite.OpenedInBookView();
}

bool PdfScreen::OpenBookPacks(const std::string& bookId, const std::string& bookFolder, int pageCount, int packSize)
{
    std::error_code error;
    std::filesystem::create_directories(bookFolder + "temp", error);
    if (!bookView_)
        return true;
    bookView_->SetCacheFolder(bookFolder + "temp/");
    return bookView_->OpenBook(bookId, pageCount, packSize, bookFolder);
}

void PdfScreen::ChooseStartPage(const std::string& bookId)
{
    if (const std::optional<pdfreading::StartPage> start = session_.TakeReopenPage()) {
        ApplyStartPage(start->page, start->logLine);
        return;
    }
    // The local values are read now: the shelf writes last_open_date as soon as the opening
    // returns, and a later read would always count as newer than the store's.
    const pdfreading::LocalPosition local {BookField(bookId, "current_page"), BookField(bookId, "last_open_date")};
    const TUser* user = links_->global.CurrentUser.get();
    if (!SyncLastReadOn() || !user) {
        const pdfreading::StartPage start = session_.StartPageFor(local, std::nullopt);
        ApplyStartPage(start.page, start.logLine);
        return;
    }
    // The book shows at once at the page read here, while the store is asked: its answer moves
    // the view only when another device read the book later (a reader who paged on meanwhile
    // stays where they are otherwise), and until it has come the position is not known, so
    // leaving stores none.
    const int localPage = session_.StartPageFor(local, std::nullopt).page;
    ShowPage(localPage);
    const unsigned opening = session_.Opening();
    StoreClient* store = &links_->store;
    startTask_ = tasks_->Run(
        this,
        // The reply is read there too: the store may send megabytes, which the window must not wait on.
        [store, token = user->Token, bookId, local, pageCount = session_.PageCount()](const CancelToken& cancel) {
            return pdfreading::ChooseStartPage(local, store->WsUserOpenBook(token, bookId, &cancel), pageCount);
        },
        [this, opening, localPage](pdfreading::StartPage start) {
            if (!session_.Current(opening))
                return;  // the reader left this opening meanwhile
            startTask_.reset();
            if (start.page != localPage) {
                ApplyStartPage(start.page, start.logLine);
                return;
            }
            DebugLog(start.logLine);
            session_.StartApplied();
        });
}

void PdfScreen::ApplyStartPage(int page, const std::string& logLine)
{
    DebugLog(logLine);
    ShowPage(page);
    session_.StartApplied();
}

void PdfScreen::ShowPage(int page)
{
    if (bookView_)
        bookView_->GoToPage(page, true, false);
    toolbar_.pageBox->setText(QString::number(page));
    const QSignalBlocker block(scrollBarReader_);
    scrollBarReader_->setValue(page);
}

void PdfScreen::BookViewEvent(const QString& name, double value)
{
    if (name == QLatin1String("zoom")) {
        {
            const QSignalBlocker block(toolbar_.zoomTrack);
            toolbar_.zoomTrack->setValue(static_cast<int>(std::lround(value * 100)));
        }
        toolbar_.zoomBox->setText(QString::number(toolbar_.zoomTrack->value()));
        DebugLogFmt("zOom %.2f", value);
    } else if (name == QLatin1String("thumbs")) {
        const int page = static_cast<int>(std::lround(value));
        toolbar_.pageBox->setText(QString::number(page));
        {
            const QSignalBlocker block(scrollBarReader_);
            scrollBarReader_->setValue(page);
        }
        toolbar_.zoomBox->setText(QString::number(toolbar_.zoomTrack->value()));
    } else if (name == QLatin1String("page")) {
        DebugLogFmt("Current Page %d", bookView_ ? bookView_->GetCurrentPage() : 0);
    }
}

}  // namespace quillby
