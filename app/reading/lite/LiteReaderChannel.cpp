/*
 * Connects the program to two outside libraries, the lite reader and the media viewer, which open
 * windows of their own. OpenInLiteReader reads the book's and the user's rows and may ask the
 * store for a later page on a UiTasks worker; then StartLiteReader loads the library and calls its
 * start entry. The lite reader reports back only through the users row, so a repeating timer polls
 * lite_mode and mode_switching and reopens the book in the normal reader when asked. The same
 * object owns the hint panel, counts its showings and hides it on clicks elsewhere on the reader
 * panel.
 */
#include "app/reading/lite/LiteReaderChannel.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "app/reading/lite/LiteModeHintPanel.h"
#include "app/reading/lite/LiteReaderSeams.h"
#include "app/seams/ActiveWindowSeam.h"
#include "app/seams/AppServices.h"
#include "app/seams/MessageBoxes.h"
#include "app/tasks/UiTasks.h"
#include "app/widgets/Text.h"
#include "core/state/Global.h"
#include "core/util/DebugLog.h"
#include "core/util/TimeStamp.h"
#include "engines/browser/MediaListUrl.h"
#include "readers/ReaderEntryPoints.h"

namespace quillby {

QString LiteReaderChannel::FixedMessage()
{
    return Q(readers::kLibraryFailedText);
}

LiteReaderChannel::LiteReaderChannel(Services services, Places places, QTimer& switchTimer, QAction& liteModeItem,
                                     QObject* parent)
    : QObject(parent), services_(services), places_(std::move(places)), switchTimer_(switchTimer),
      liteModeItem_(liteModeItem), liteLibrary_(places_.libraryFolder, readers::kLiteReaderLibrary),
      mediaLibrary_(places_.libraryFolder, readers::kMediaViewerLibrary)
{
    // Without a pool, tasks_ stays null and OpenInLiteReader always starts at the local page.
    if (services_.pool) {
        tasks_ = std::make_unique<UiTasks>(*services_.pool);
        if (services_.work)
            tasks_->RegisterWith(*services_.work, "lite reader start page");
    }
    liteModeItem_.setCheckable(true);
    connect(&liteModeItem_, &QAction::triggered, this, &LiteReaderChannel::liteModeMenuItemClick);
    connect(&switchTimer_, &QTimer::timeout, this, &LiteReaderChannel::OnSwitchToNormalModeTimerTicked);
}

LiteReaderChannel::~LiteReaderChannel() = default;

bool LiteReaderChannel::LiteModeOn()
{
    // Reading the setting also brings the menu item's check mark into line with it.
    const bool on = services_.users.Get("lite_mode") == "1";
    liteModeItem_.setChecked(on);
    return on;
}

LiteBookValues LiteReaderChannel::ReadValues(const std::string& bookId)
{
    ILiteBookRow& book = services_.books;
    IUserRow& users = services_.users;
    LiteBookValues values;
    values.resourceFolder = places_.resourceFolder;
    values.databasePath = places_.databasePath;
    // With no user signed in, the name, display name and token stay empty.
    if (const TUser* user = services_.global.CurrentUser.get()) {
        values.userName = user->UserName;
        values.displayName = user->DisplayName;
        values.token = user->Token;
    }
    values.bookId = bookId;
    values.bookName = book.Get(bookId, "book_name");
    values.bookIdOffset = book.Get(bookId, "book_id_offset");
    values.pageCount = book.Get(bookId, "page_count");
    values.packSize = book.Get(bookId, "pack_size");
    values.invertReadDirection = book.Get(bookId, "invert_read_direction");
    values.hasStruct = book.Get(bookId, "has_struct");
    values.doublePageMode = users.Get("doublePageMode");
    values.colorMode = users.Get("colorMode");
    values.syncLastRead = users.Get("syncLastRead");
    return values;
}

void LiteReaderChannel::OpenInLiteReader(const std::string& bookId)
{
    const unsigned serial = ++openingSerial_;
    liteBookId_ = bookId;
    LiteBookValues values = ReadValues(bookId);
    // Both read before last_open_date changes below, so the store's date is compared with the
    // previous opening and not with this one.
    const std::string localPage = services_.books.Get(bookId, "current_page");
    const std::string localDate = services_.books.Get(bookId, "last_open_date");
    services_.books.Set(bookId, "last_open_date", LocalStamp(std::chrono::system_clock::now()));
    emit LastOpenDateWritten(Q(bookId));

    // The store is asked only when syncLastRead is exactly "1" and both a task runner and a store
    // exist; otherwise the local current_page decides at once.
    if (values.syncLastRead != "1" || !tasks_ || !services_.store) {
        StartLiteReader(values, LocalStartPage(localPage));
        return;
    }
    IOpenBookQuery* store = services_.store;
    // The first lambda runs off the UI thread and holds only values captured by copy. The second
    // runs back on this object, where openingSerial_ may have moved on.
    tasks_->Run(
        this,
        [store, token = values.token, bookId, localPage, localDate](const CancelToken& cancel) {
            return StartPageWithStore(localPage, localDate, store->UserOpenBook(token, bookId, cancel));
        },
        [this, serial, values](int page) {
            // Another book opened meanwhile (in either reader): this one is no longer wanted.
            if (serial == openingSerial_)
                StartLiteReader(values, page);
        });
}

void LiteReaderChannel::StartLiteReader(const LiteBookValues& values, int pageToOpenAt)
{
    // The media list address carries, as text, the same start page the reader is given.
    const QUrl media = MediaListUrl(places_.storeWebHost, values.token, values.bookId, std::to_string(pageToOpenAt));
    const StartReadBookArgs a =
        BuildStartReadBookArgs(values, pageToOpenAt, media.toString(QUrl::FullyEncoded).toStdString());
    try {
        if (!liteLibrary_.Load()) {
            ShowFixedMessage();
        } else if (auto start = reinterpret_cast<StartReadBookFn>(liteLibrary_.Find(readers::kStartReadBook))) {
            const std::int32_t status = start(
                a.bookFolder.c_str(), a.userName.c_str(), a.windowTitle.c_str(), a.bookId.c_str(),
                a.bookIdOffset.c_str(), a.databasePath.c_str(), a.pageCount, a.packSize, a.pageToOpenAt, a.rightToLeft,
                a.doublePageMode, a.colourMode, a.token.c_str(), a.sync, a.hasMultimedia, a.mediaListUrl.c_str());
            if (status != 0)
                ShowFixedMessage();
        }
        // The timer starts after every attempt, even one that showed the message. mode_switching
        // is cleared so that a value left from earlier cannot reopen the book at the first tick.
        switchTimer_.start();
        services_.users.Set("mode_switching", "0");
    } catch (const std::exception&) {
        DebugLog("error on dll.");
    }
    // Emitted after every attempt, including one whose library call threw.
    emit LiteReaderOpeningDone();
}

void LiteReaderChannel::CloseLiteReader()
{
    if (!liteLibrary_.Load())
        return;
    // Closing loads the library if it is not loaded yet, and any non-zero result shows the fixed
    // message.
    if (auto close = reinterpret_cast<ClosePdfReaderFn>(liteLibrary_.Find(readers::kClosePdfReader)))
        if (close() != 0)
            ShowFixedMessage();
}

void LiteReaderChannel::CloseMediaViewer()
{
    // A viewer can be open only from a loaded library: it is not loaded (with the browser engine
    // it brings) just to be told so.
    if (auto close = reinterpret_cast<CloseMediaViewerFn>(mediaLibrary_.Find(readers::kCloseMediaViewer)))
        close();  // a viewer that fails to close changes nothing for the program
}

void LiteReaderChannel::RzBmpButtonOpenStructClick()
{
    // With no user signed in, the address is built with an empty token.
    const std::string token = services_.global.CurrentUser ? services_.global.CurrentUser->Token : std::string();
    const std::string address =
        MediaListUrl(places_.storeWebHost, token, services_.pdf.CurrentBookId(), services_.pdf.PageBoxText())
            .toString(QUrl::FullyEncoded)
            .toStdString();
    if (!mediaLibrary_.Load()) {
        ShowFixedMessage();
        return;
    }
    if (auto start = reinterpret_cast<StartMediaViewerFn>(mediaLibrary_.Find(readers::kStartMediaViewer)))
        if (start(address.c_str()) != 0)
            ShowFixedMessage();
}

void LiteReaderChannel::OpenedInBookView()
{
    // Bumping the serial means a store reply still pending for a lite opening starts nothing,
    // because the book is now open in the normal reader.
    ++openingSerial_;
    switchTimer_.stop();
    services_.users.Set("mode_switching", "0");
    // countIt is true, so this opening adds to the stored number of showings.
    ShowLiteModeHint(true);
}

void LiteReaderChannel::OnSwitchToNormalModeTimerTicked()
{
    try {
        SwitchTick();
    } catch (const std::exception&) {
        // A row that cannot be read now is read again at the next tick.
    }
}

void LiteReaderChannel::SwitchTick()
{
    // The rows are read only while the main window is in front. Otherwise empty strings are
    // passed, and DecideSwitchStep waits whatever they hold.
    const bool active = services_.activeWindow.Front() == ForegroundWatch::Front::MainWindow;
    switch (DecideSwitchStep(active, active ? services_.users.Get("lite_mode") : std::string(),
                             active ? services_.users.Get("mode_switching") : std::string())) {
    case SwitchStep::Wait:
        return;
    case SwitchStep::ReopenInBookView:
        liteModeItem_.setChecked(false);
        // liteBookId_ is the book from the last OpenInLiteReader call. The check mark is cleared
        // first to match lite_mode "0".
        services_.pdf.OpenPdfBook(liteBookId_);
        services_.users.Set("mode_switching", "0");
        switchTimer_.stop();
        return;
    case SwitchStep::ResetAndStop:
        services_.users.Set("mode_switching", "0");
        switchTimer_.stop();
        return;
    }
}

void LiteReaderChannel::SetLiteMode(bool on)
{
    liteModeItem_.setChecked(on);
    services_.users.Set("lite_mode", on ? "1" : "0");
}

void LiteReaderChannel::liteModeMenuItemClick(bool checked)
{
    // Only the setting changes here: the action has already toggled its own check mark, and no
    // book is reopened.
    services_.users.Set("lite_mode", checked ? "1" : "0");
}

void LiteReaderChannel::SwitchToLiteModeBtnClick()
{
    // The id is taken before the book view goes back to the shelf, and the lite reader then opens
    // that same book.
    const std::string bookId = services_.pdf.CurrentBookId();
    services_.pdf.BackToShelf();
    SetLiteMode(true);
    OpenInLiteReader(bookId);
}

void LiteReaderChannel::SetReaderPanel(QWidget* readerPanel)
{
    // The old hint is hidden and the application filter removed before the hint is deleted;
    // deleting a null QPointer does nothing.
    OnLiteModeHintImgClosed();
    delete hint_;
    readerPanel_ = readerPanel;
    if (!readerPanel)
        return;
    // The panel is the hint's parent, so destroying the panel destroys the hint and hint_ becomes
    // null.
    hint_ = new LiteModeHintPanel(readerPanel);
    connect(hint_, &LiteModeHintPanel::Accepted, this, &LiteReaderChannel::OnLiteModeHintImgClicked);
    connect(hint_, &LiteModeHintPanel::Closed, this, &LiteReaderChannel::OnLiteModeHintImgClosed);
}

bool LiteReaderChannel::HintShowing() const
{
    return hint_ && hint_->isVisible();
}

void LiteReaderChannel::ShowLiteModeHint(bool countIt)
{
    // Example: with the hint enabled and a stored count of "2", countIt true stores "3" and the
    // hint shows. The next call finds 3 and returns nothing.
    const auto count = HintCountAfterShowing(services_.global.LiteModeHintEnabled,
                                             services_.users.Get("lite_mode_hint_count"), countIt);
    if (!count)
        return;
    // The count is written even when there is no hint panel to show it on.
    if (countIt)
        services_.users.Set("lite_mode_hint_count", std::to_string(*count));
    if (!hint_)
        return;
    hint_->ShowAtBottomLeft();
    // A filter on the whole application sees presses on every widget inside the reader panel, not
    // only on the panel itself.
    qApp->installEventFilter(this);
}

void LiteReaderChannel::OnLiteModeHintImgClicked()
{
    SetLiteMode(true);
    // Storing "4" means the hint never shows again, since a count of 3 or more stops it; clearing
    // the enabled flag also stops it for the rest of this run.
    services_.users.Set("lite_mode_hint_count", kHintAcceptedCount);
    services_.global.LiteModeHintEnabled = false;
    OnLiteModeHintImgClosed();
    const std::string bookId = services_.pdf.CurrentBookId();
    services_.pdf.BackToShelf();
    OpenInLiteReader(bookId);
}

void LiteReaderChannel::OnLiteModeHintImgClosed()
{
    qApp->removeEventFilter(this);
    if (hint_)
        hint_->hide();
}

bool LiteReaderChannel::eventFilter(QObject* watched, QEvent* event)
{
    // Only presses on widgets are examined, and only while both a hint and a reader panel exist.
    if (event->type() == QEvent::MouseButtonPress && hint_ && readerPanel_ && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        const bool onPanel = widget == readerPanel_ || readerPanel_->isAncestorOf(widget);
        const bool onHint = widget == hint_ || hint_->isAncestorOf(widget);
        // A press inside the hint is left alone, so its picture and close button still work.
        if (onPanel && !onHint)
            OnLiteModeHintImgClosed();
    }
    // The base filter returns false, so the event is never consumed and the click still reaches
    // its widget.
    return QObject::eventFilter(watched, event);
}

void LiteReaderChannel::ShowFixedMessage()
{
    services_.messages.Information(services_.owner, FixedMessage());
}

}  // namespace quillby
