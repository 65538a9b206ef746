/*
 * Drives the shelf's two Move to Cloud actions, the My Cloud web page and the once-per-sign-in
 * offer for old archived books. A move first marks its books in the database, then sends
 * deleteFromMyBook. The request runs on the task pool once AttachTasks made tasks_, and inline
 * before that. ApplyMove then has ApplyCloudMove remove rows and files on this thread. While a
 * pooled request runs, the shelf window is disabled, the hourglass shows and moveTask_ makes
 * further clicks return. The My Cloud page uses one off-the-record browser view, built on first
 * showing inside the shelf's cloud page holder. Choice 1 of the offer chains single-book moves
 * through an ArchiveToCloudRun until Next() gives none.
 */
#include "app/cloud/CloudArea.h"

#include <QAbstractButton>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <utility>

#include "app/cloud/ArchivedBooks.h"
#include "app/cloud/CloudMoves.h"
#include "app/seams/MessageBoxes.h"
#include "app/shelf/ShelfPort.h"
#include "app/state/MainWindowState.h"
#include "app/tasks/BackgroundWork.h"
#include "app/tasks/UiTasks.h"
#include "app/widgets/BrowserHost.h"
#include "app/widgets/Text.h"
#include "core/db/LocalDatabase.h"
#include "core/state/Global.h"
#include "core/util/DebugLog.h"
#include "core/ws/CancelToken.h"
#include "engines/browser/BrowserViews.h"

namespace quillby {

CloudArea::CloudArea(Services services, QObject* parent) : QObject(parent), s_(std::move(services))
{
    // The edit group's button on the shelf reaches this class only through this connection.
    connect(&s_.shelf, &ShelfPort::MoveToCloudClicked, this, &CloudArea::MoveToCloudGroupBoxBtnClick);
}

CloudArea::~CloudArea() = default;

std::string CloudArea::UserName() const
{
    // An empty name when nobody is signed in. Token() follows the same rule.
    return s_.global.CurrentUser ? s_.global.CurrentUser->UserName : std::string();
}

std::string CloudArea::Token() const
{
    return s_.global.CurrentUser ? s_.global.CurrentUser->Token : std::string();
}

int CloudArea::Page() const
{
    return s_.shelf.CurrentPage();
}

void CloudArea::DeleteBookFiles(const std::string& bookId)
{
    // The small-cover step is optional, while deleteBookFolder is always called and so must be
    // set.
    if (s_.deleteSmallCover)
        s_.deleteSmallCover(bookId);
    s_.deleteBookFolder(UserName(), bookId);
}

void CloudArea::AttachTasks(TaskPool& pool, BackgroundWork& work)
{
    // Until this runs, tasks_ is null and StartMove sends every request inline on this thread.
    tasks_ = std::make_unique<UiTasks>(pool, this);
    tasks_->RegisterWith(work, "move to cloud");
    // A move broken off by a close or a sign-out hands no reply over to give the cursor back.
    work.Register({"move to cloud's hourglass",
                   [area = QPointer<CloudArea>(this)] {
                       // The QPointer makes the callback do nothing if this object is already
                       // gone.
                       if (area)
                           area->moveCursor_.Set(false);
                   },
                   {}});
}

bool CloudArea::MoveRunning() const
{
    // A move broken off by a close or a sign-out hands nothing over: it no longer counts.
    return moveTask_ && !moveTask_->IsCancelled();
}

bool CloudArea::SameUser(const TUser* user, const std::string& userName) const
{
    const TUser* current = s_.global.CurrentUser.get();
    // Both the TUser pointer and its UserName must still equal what was captured when the move
    // started.
    return current && current == user && current->UserName == userName;
}

std::string CloudArea::ApplyMove(const std::vector<std::string>& ids, CloudReply reply, bool removeFiles)
{
    CloudMoveSteps steps;
    steps.cancelDownload = [this](const std::string& id) {
        // Only queued downloads are cancelled, so books not downloading are left alone.
        if (s_.downloads.IsQueued(id))
            s_.downloads.CancelDownload(id);
    };
    steps.deleteFiles = [this](const std::string& id) { s_.deleteBookFolder(UserName(), id); };
    steps.rebuildBookList = [this] {
        if (s_.reloadBookList)
            s_.reloadBookList();
    };
    // A database failure while applying is logged and gives an empty code. The selection move
    // shows its fail text for that, and the single-book move shows nothing.
    try {
        reply = ApplyCloudMove(s_.database, UserName(), ids, std::move(reply), steps, removeFiles);
    } catch (const SqliteError& e) {
        DebugLog(std::string("cloud: rows not deleted: ") + e.what());
        return std::string();
    }
    // An unreadable reply still returns its code after the offline message.
    if (!reply.readable)
        s_.messages.Information(s_.shelf.Window(), Q(kOfflineText));
    return reply.code;
}

bool CloudArea::MarkMoving(const std::vector<std::string>& ids)
{
    try {
        MarkMovingToCloud(s_.database, UserName(), ids);
        return true;
    } catch (const SqliteError& e) {
        // Unmarked, a move cut off by a crash could leave the book on the shelf for good.
        DebugLog(std::string("cloud: move not marked, not sent: ") + e.what());
        return false;
    }
}

std::string CloudArea::SendMoveNow(const std::vector<std::string>& ids, bool removeFiles)
{
    // No ids means no marking and no request, just the success code.
    if (ids.empty())
        return std::string(kMoveSuccessCode);
    // If marking fails, nothing is sent and the empty code reports failure.
    if (!MarkMoving(ids))
        return std::string();
    // The inline request gets no cancel token, so nothing can break it off.
    return ApplyMove(ids, ReadCloudReply(s_.deleteFromMyBook(Token(), JoinBookIds(ids), nullptr)), removeFiles);
}

void CloudArea::StartMove(std::vector<std::string> ids, bool removeFiles,
                          std::function<void(const std::string&)> finish)
{
    // The inline path covers both no ids and no task pool, and calls finish before returning.
    if (ids.empty() || !tasks_) {
        finish(SendMoveNow(ids, removeFiles));
        return;
    }
    if (!MarkMoving(ids)) {
        finish(std::string());
        return;
    }
    // No click may reach the shelf it is about to change; the hourglass says why.
    QPointer<QWidget> window = s_.shelf.Window();
    // The earlier state is kept so that a window already disabled by someone else is not enabled
    // at the end.
    const bool enabledBefore = window->isEnabled();
    window->setEnabled(false);
    moveCursor_.Set(true);
    // The pointer is only compared in SameUser and never followed.
    const TUser* user = s_.global.CurrentUser.get();
    // Made before the call: the hand-over below takes the ids over.
    std::string joined = JoinBookIds(ids);
    // The first lambda runs on the pool with the cancel token. The second receives its CloudReply
    // back on this thread.
    moveTask_ = tasks_->Run(
        this,
        // The reply is read there too: whatever its size, the window does not wait on it.
        [send = s_.deleteFromMyBook, token = Token(), joined = std::move(joined)](const CancelToken& cancel) {
            return ReadCloudReply(send(token, joined, &cancel));
        },
        [this, window, enabledBefore, user, userName = UserName(), ids = std::move(ids), removeFiles,
         finish = std::move(finish)](CloudReply reply) {
            // The reset comes before finish, because finish may start the next archived book's
            // move, and a later reset would wipe that move's new moveTask_.
            moveTask_.reset();
            moveCursor_.Set(false);
            // A reply for a user who is no longer signed in is not theirs to apply.
            if (!SameUser(user, userName))
                return;
            // The window is a QPointer and may have been destroyed while the request ran.
            if (enabledBefore && window)
                window->setEnabled(true);
            finish(ApplyMove(ids, std::move(reply), removeFiles));
        });
}

void CloudArea::MoveToCloudGroupBoxBtnClick()
{
    // A click during a running move is dropped without MoveFinished.
    if (MoveRunning())
        return;
    // With no shelf filter, or when the user declines, the move still ends through
    // EndSelectionMove, which emits MoveFinished.
    if (!s_.shelf.CurrentFilter() || !s_.messages.ConfirmYesNo(s_.shelf.Window(), Q(kMoveConfirmText))) {
        EndSelectionMove();
        return;
    }
    // The selection move removes files inside ApplyMove (true).
    StartMove(SelectedBookIds(s_.shelf.BookIds(), s_.shelf.Selected()), true,
              [this](const std::string& code) { FinishSelectionMove(code); });
}

void CloudArea::FinishSelectionMove(const std::string& code)
{
    QWidget* window = s_.shelf.Window();
    // Any code but success, including the empty code from a local failure, shows the fail text.
    s_.messages.Information(window, Q(code == kMoveSuccessCode ? kMoveSuccessText : kMoveFailText));
    s_.state.Foreground.Reset();
    if (s_.syncMyBooks)
        s_.syncMyBooks();
    // Only the thumbnail and list pages are rebuilt. Other pages are left as they are.
    if (Page() == ShelfPages::kThumbnails)
        s_.covers.BuildShelfPages();
    else if (Page() == ShelfPages::kList)
        s_.shelf.FillList();  // books are picked in the list too
    s_.shelf.LeaveEditMode();
    EndSelectionMove();
}

void CloudArea::EndSelectionMove()
{
    // Focus is cleared first, so FocusCurrentView moves it off whichever control had it.
    if (QWidget* focused = s_.shelf.Window()->focusWidget())
        focused->clearFocus();
    s_.shelf.FocusCurrentView();
    emit MoveFinished();
}

void CloudArea::MoveBookToCloud(const std::string& bookId)
{
    if (MoveRunning())
        return;
    if (!s_.messages.ConfirmYesNo(s_.shelf.Window(), Q(kMoveConfirmText))) {
        EndBookMove();
        return;
    }
    // The single-book move passes false here; FinishBookMove deletes the book's folder itself on
    // success.
    StartMove({bookId}, false, [this, bookId](const std::string& code) { FinishBookMove(bookId, code); });
}

void CloudArea::FinishBookMove(const std::string& bookId, const std::string& code)
{
    QWidget* window = s_.shelf.Window();
    if (code == kMoveSuccessCode) {
        s_.messages.Information(window, Q(kMoveSuccessText));
        s_.state.Foreground.Reset();
        s_.deleteBookFolder(UserName(), bookId);
    } else if (!code.empty()) {
        s_.messages.Information(window, Q(code));
    }
    if (s_.syncMyBooks)
        s_.syncMyBooks();
    if (Page() == ShelfPages::kThumbnails)
        s_.covers.BuildShelfPages();
    else if (Page() == ShelfPages::kList)
        s_.shelf.FillList();
    EndBookMove();
}

void CloudArea::EndBookMove()
{
    s_.state.Foreground.Reset();
    s_.shelf.LeaveEditMode();
    emit MoveFinished();
}

QUrl CloudArea::MyCloudUrl(const std::string& escapedFilter) const
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setAuthority(Q(s_.partnerHost));
    url.setPath(QStringLiteral("/nuvsite.php"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("action"), QStringLiteral("ListMyDeleteBook"));
    // The token is percent-encoded before it enters the query.
    query.addQueryItem(QStringLiteral("token"), QString::fromLatin1(QUrl::toPercentEncoding(Q(Token()))));
    QString text = query.query(QUrl::FullyEncoded);
    // The filter arrives escaped the way the store's page expects it.
    if (!escapedFilter.empty())
        text += QStringLiteral("&filter_value=") + Q(escapedFilter);
    // Strict mode keeps the already-encoded text as it is.
    url.setQuery(text, QUrl::StrictMode);
    return url;
}

void CloudArea::ShowPage(const QUrl& url)
{
    // The view and its host are built once, on the first showing, inside the shelf's cloud page
    // holder.
    if (!view_) {
        // The token is in the address: nothing of the page may outlive it.
        QWidget* holder = s_.shelf.NeighbourPlaces().cloudPage;
        auto* host = new BrowserHost(holder);
        view_ = Browsers().NewView(host->Inner(), BrowserView::Profile::OffTheRecord);
        view_->Widget()->setObjectName(QStringLiteral("moveToCloudWebViewBrowser"));
        host->Inner()->layout()->addWidget(view_->Widget());
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(host);
    }
    s_.shelf.ShowPage(ShelfPages::kCloud);
    // The shelf switches to the cloud page before the load, so the view is visible while it loads.
    view_->Load(url);
}

void CloudArea::SignedOut()
{
    // Loading about:blank replaces the departed user's page in the view that is kept.
    if (view_)
        view_->Load(QUrl(QStringLiteral("about:blank")));
}

void CloudArea::ArchiveOrMyCloudButtonGroupItemsClick()
{
    s_.collections.SelectCollectionButton(-1);
    s_.collections.SelectLibraryItem(2);
    s_.shelf.SetCollectionFilter(std::nullopt);
    // The collection selection and filter change before the unfiltered page loads.
    ShowPage(MyCloudUrl(std::string()));
}

void CloudArea::LoadDeletedBooks(const std::string& escapedFilter)
{
    ShowPage(MyCloudUrl(escapedFilter));
}

void CloudArea::ShowShelfAfterOffer()
{
    // The page returned to follows the shelf's thumbnail or list mode.
    s_.shelf.ShowPage(s_.shelf.ThumbnailMode() ? ShelfPages::kThumbnails : ShelfPages::kList);
    // The restored books are built into the view and counted beside it.
    s_.shelf.BooksMoved();
}

void CloudArea::OfferArchiveToCloud()
{
    if (archiveMigrationAsked_)
        return;
    // The flag is set before any check, so a sign-in with no filter or no archived books also
    // counts as offered. ResetOffer clears it.
    archiveMigrationAsked_ = true;
    const std::string user = UserName();
    const std::optional<ShelfFilter> shown = s_.shelf.CurrentFilter();
    if (!shown)
        return;
    const ShelfFilter& filter = *shown;
    // This load only tests for archived books. Each choice loads the list again before acting on
    // it.
    if (LoadArchivedBooks(s_.database, user, filter.collectionId, filter.sort).empty())
        return;
    // Without a dialog, choice 1 is taken.
    const int choice = s_.askArchiveChoice ? s_.askArchiveChoice() : 1;
    if (choice == 1) {
        std::vector<std::string> ids;
        // Choice 1 takes every archived book in the shown collection, whatever the search box
        // holds. Choices 2 and 3 use ArchivedIdsMatching.
        for (const ArchivedBook& book : LoadArchivedBooks(s_.database, user, filter.collectionId, filter.sort))
            ids.push_back(book.bookId);
        MoveArchivedBooks(std::make_shared<ArchiveToCloudRun>(std::move(ids)));
        return;
    }
    bool ok = true;
    try {
        std::optional<long long> collection;
        // Choice 3 restores the books into the old-archive collection, which is created first when
        // it is missing.
        if (choice == 3) {
            const OldArchiveCollection archive = EnsureOldArchiveCollection(s_.database, user);
            s_.collections.CollectionStored({archive.id, std::string(kOldArchiveCollection)}, archive.created);
            collection = Q(archive.id).toLongLong();
        } else {
            // Every choice but 1 and 3 clears the collection filter and puts the books back
            // without a collection.
            s_.shelf.SetCollectionFilter(std::nullopt);
            s_.collections.SelectLibraryItem(0);
            s_.collections.SelectCollectionButton(-1);
        }
        const std::vector<std::string> ids = ArchivedIdsMatching(
            LoadArchivedBooks(s_.database, user, filter.collectionId, filter.sort), filter.searchBoxText);
        // Edit follows the books found until the shelf's build below counts what it shows.
        s_.shelf.SetEditEnabled(!ids.empty());
        RestoreArchivedBooks(s_.database, user, ids, s_.now(), collection);
    } catch (const SqliteError& e) {
        DebugLog(std::string("cloud: archive not restored: ") + e.what());
        ok = false;
    }
    ShowShelfAfterOffer();
    EndOffer(ok);
}

void CloudArea::MoveArchivedBooks(const std::shared_ptr<ArchiveToCloudRun>& run)
{
    const std::optional<std::string> id = run->Next();
    if (!id) {
        // The run's end reports whether every book asked for was taken, then signals MoveFinished.
        EndOffer(run->AllMoved());
        emit MoveFinished();
        return;
    }
    // One request at a time, off this thread: the window stays drawn while a slow store answers.
    StartMove({*id}, false, [this, run, id = *id](const std::string& code) {
        // Online state is read when each answer arrives. A failed marking gives an empty code,
        // which counts as a refusal.
        if (run->Answered(code, s_.state.IsOnline.load()))
            DeleteBookFiles(id);
        MoveArchivedBooks(run);
    });
}

void CloudArea::EndOffer(bool ok)
{
    // The message gets no parent while the window is disabled.
    s_.messages.Information(s_.shelf.Window()->isEnabled() ? s_.shelf.Window() : nullptr,
                            Q(ok ? kOfferDoneText : kOfferFailText));
}

}  // namespace quillby
