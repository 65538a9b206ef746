#pragma once

#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/cloud/CloudRules.h"
#include "app/shelf/ShelfPorts.h"
#include "app/widgets/BusyCursor.h"
#include "engines/browser/BrowserViews.h"

namespace quillby {

class ArchiveToCloudRun;
class BackgroundWork;
class CancelToken;
class IMessageBoxes;
class LocalDatabase;
class ShelfPort;
class TaskHandle;
class TaskPool;
class TGlobal;
class UiTasks;
struct MainWindowState;
struct TUser;

// My Cloud: the store's page of books moved off the device (page 7), the two Move to Cloud
// actions and the once-per-sign-in offer for the books of the old archive.
class CloudArea : public QObject, public ICloud {
    Q_OBJECT
public:
    struct Services {
        const LocalDatabase& database;
        TGlobal& global;
        IMessageBoxes& messages;
        ShelfPort& shelf;
        IShelfCovers& covers;
        IShelfDownloads& downloads;
        MainWindowState& state;
        ICollections& collections;
        // deleteFromMyBook(token, ids joined as the store's list takes them): the reply, empty on failure.
        // Runs on the task pool once AttachTasks was called; the token breaks it off.
        std::function<std::string(const std::string& token, const std::string& joinedIds, const CancelToken* cancel)>
            deleteFromMyBook;
        // The book's folder (DeleteBookFolder in the program).
        std::function<void(const std::string& userName, const std::string& bookId)> deleteBookFolder;
        // The small cover (its file in the thumbnail folder in the program).
        std::function<void(const std::string& bookId)> deleteSmallCover;
        // SyncMyBooks without the please-wait form.
        std::function<void()> syncMyBooks;
        // The offer's dialog, shown modally: the user's choice (1, 2 or 3).
        std::function<int()> askArchiveChoice;
        // Now as "yyyymmddhhnnss".
        std::function<std::string()> now;
        // The partner site's "host" or "host:port".
        std::string partnerHost;
        // Reads the window's book list from the database again, after a move changed it.
        std::function<void()> reloadBookList;
    };

    CloudArea(Services services, QObject* parent = nullptr);
    ~CloudArea() override;

    // The two Move to Cloud actions and the offer's moves send their requests on `pool` and apply
    // the replies on this thread; the window takes no input meanwhile. Without it each request
    // blocks this thread.
    void AttachTasks(TaskPool& pool, BackgroundWork& work);
    // A Move to Cloud's request is under way.
    bool MoveRunning() const;

    // Choice 1 moves the books one request at a time on the pool; MoveFinished tells its end.
    void OfferArchiveToCloud() override;
    void LoadDeletedBooks(const std::string& escapedFilter) override;
    // The context menu's Move to Cloud (MobeToCloudPopUpMenuMyShelfItemClicked).
    void MoveBookToCloud(const std::string& bookId) override;

    // The edit group's Move to Cloud.
    void MoveToCloudGroupBoxBtnClick();
    // The library group's My Cloud.
    void ArchiveOrMyCloudButtonGroupItemsClick();
    // A sign-out: the next sign-in offers again.
    void ResetOffer() { archiveMigrationAsked_ = false; }
    // A sign-out: the My Cloud page of the user who left (their list, their token in its address)
    // is dropped, so no later showing of the page can bring it back.
    void SignedOut();

    // The My Cloud page's address for a filter ("" for none), with the token percent-encoded.
    QUrl MyCloudUrl(const std::string& escapedFilter) const;
    QWebEngineView* View() const { return view_ ? view_->View() : nullptr; }

signals:
    // A Move to Cloud action ended: declined, or its reply applied and its messages answered.
    void MoveFinished();

private:
    std::string UserName() const;
    std::string Token() const;
    int Page() const;
    void DeleteBookFiles(const std::string& bookId);
    // The reply's code once the device followed it; the offline message when it was unreadable.
    std::string ApplyMove(const std::vector<std::string>& ids, CloudReply reply, bool removeFiles);
    // Marks `ids` as leaving before their request goes out; false (logged) when it cannot.
    bool MarkMoving(const std::vector<std::string>& ids);
    // The request for `ids` now, on this thread (the archive offer's moves).
    std::string SendMoveNow(const std::vector<std::string>& ids, bool removeFiles);
    // The request for `ids` (none: no request, a success), then `finish` with the code on this thread.
    void StartMove(std::vector<std::string> ids, bool removeFiles, std::function<void(const std::string&)> finish);
    void FinishSelectionMove(const std::string& code);
    void FinishBookMove(const std::string& bookId, const std::string& code);
    void EndSelectionMove();
    void EndBookMove();
    bool SameUser(const TUser* user, const std::string& userName) const;
    void ShowPage(const QUrl& url);
    void ShowShelfAfterOffer();
    // The offer's choice 1: the next archived book to the cloud, or the end of the run.
    void MoveArchivedBooks(const std::shared_ptr<ArchiveToCloudRun>& run);
    void EndOffer(bool ok);

    Services s_;
    BrowserView* view_ = nullptr;
    bool archiveMigrationAsked_ = false;
    std::unique_ptr<UiTasks> tasks_;
    std::shared_ptr<TaskHandle> moveTask_;
    BusyCursor moveCursor_;  // while a move's request runs
};

}  // namespace quillby
