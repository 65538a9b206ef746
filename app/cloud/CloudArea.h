#pragma once

#include <QObject>
#include <QUrl>
#include <functional>
#include <string>
#include <vector>

#include "app/shelf/ShelfPorts.h"

class QWebEngineView;

namespace quillby {

class CollectionsArea;
class IMessageBoxes;
class LocalDatabase;
class ShelfController;
class ShelfScreen;
class TGlobal;
struct MainWindowState;

// My Cloud: the store's page of books moved off the device (page 7), the two Move to Cloud
// actions and the once-per-sign-in offer for the books of the old archive.
class CloudArea : public QObject, public ICloud {
    Q_OBJECT
public:
    struct Services {
        const LocalDatabase& database;
        TGlobal& global;
        IMessageBoxes& messages;
        ShelfScreen& shelf;
        IShelfCovers& covers;
        IShelfDownloads& downloads;
        MainWindowState& state;
        CollectionsArea& collections;
        // deleteFromMyBook(token, ids joined as the store's list takes them): the reply, empty on failure.
        std::function<std::string(const std::string& token, const std::string& joinedIds)> deleteFromMyBook;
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
    };

    CloudArea(Services services, QObject* parent = nullptr);
    ~CloudArea() override;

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

    // The My Cloud page's address for a filter ("" for none), with the token percent-encoded.
    QUrl MyCloudUrl(const std::string& escapedFilter) const;
    QWebEngineView* View() const { return view_; }

private:
    std::string UserName() const;
    std::string Token() const;
    ShelfController* Shelf() const;
    int Page() const;
    void DeleteBookFiles(const std::string& bookId);
    void RebuildBookList();
    std::string SendMove(const std::vector<std::string>& ids, bool removeFiles);
    void ShowPage(const QUrl& url);
    void ShowShelfAfterOffer();

    Services s_;
    QWebEngineView* view_ = nullptr;
    bool archiveMigrationAsked_ = false;
};

}  // namespace quillby
