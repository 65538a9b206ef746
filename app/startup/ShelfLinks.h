#pragma once

#include <functional>
#include <string>
#include <utility>

#include "app/seams/Clock.h"
#include "app/seams/UrlOpener.h"
#include "app/shelf/ShelfPort.h"
#include "app/shelf/ShelfPorts.h"
#include "app/sync/SyncPorts.h"
#include "app/transfers/CoverFetcher.h"
#include "app/transfers/DownloadDisplay.h"

namespace quillby {

class BookDownloads;
class LocalDatabase;
class ShelfScreen;

// The shelf's ports joined to the other areas: downloads and the cover shelf directly; collections,
// My Cloud, the reading screens and sharing once the window has joined them. The other way, the
// downloads' states and the fetched covers shown on the shelf.
class ShelfLinks final : public ICollections,
                         public ICloud,
                         public IShelfDownloads,
                         public IShelfReading,
                         public IShelfCovers,
                         public IBookSharing,
                         public IDownloadDisplay,
                         public ICoverRefresh {
public:
    ShelfLinks(ShelfScreen& shelf, const LocalDatabase& database);

    // The download queue, once built; until then the shelf queues nothing.
    void JoinDownloads(BookDownloads* downloads) { downloads_ = downloads; }
    IUrlOpener& Urls() { return urls_; }
    IClock& Clock() { return clock_; }

    // The collection and My Cloud areas, made after the shelf; until joined their ports do nothing.
    void ForwardTo(ICollections* collections, ICloud* cloud)
    {
        collections_ = collections;
        cloud_ = cloud;
    }

    void SetUpCollections(const std::vector<CollectionRow>& rows) override
    {
        if (collections_)
            collections_->SetUpCollections(rows);
    }
    void SelectLibraryItem(int index) override
    {
        if (collections_)
            collections_->SelectLibraryItem(index);
    }
    void SelectCollectionButton(int index) override
    {
        if (collections_)
            collections_->SelectCollectionButton(index);
    }
    void CollectionStored(const CollectionRow& row, bool created) override
    {
        if (collections_)
            collections_->CollectionStored(row, created);
    }

    void OfferArchiveToCloud() override
    {
        if (cloud_)
            cloud_->OfferArchiveToCloud();
    }
    void LoadDeletedBooks(const std::string& escapedFilter) override
    {
        if (cloud_)
            cloud_->LoadDeletedBooks(escapedFilter);
    }
    void MoveBookToCloud(const std::string& bookId) override
    {
        if (cloud_)
            cloud_->MoveBookToCloud(bookId);
    }

    void ToggleBookDownload(const std::string& bookId, int index) override;
    bool BookFilesPresent(const std::string& bookId) override;
    bool IsQueued(const std::string& bookId) override;
    void DownloadFromMenu(const std::string& bookId) override;
    void CancelDownload(const std::string& bookId) override;

    // The reading screens and the share dialog, once the window has joined them.
    void SetReading(IShelfReading* reading) { reading_ = reading; }
    void SetSharing(IBookSharing* sharing) { sharing_ = sharing; }
    void OpenPdfBook(const std::string& bookId) override
    {
        if (reading_)
            reading_->OpenPdfBook(bookId);
    }
    void OpenEpubBook(const std::string& bookId) override
    {
        if (reading_)
            reading_->OpenEpubBook(bookId);
    }

    void BuildShelfPages() override;
    void ResetWheel() override;
    void ClearSelectionMarks() override { }
    void ShowSelection(bool editMode, const std::vector<bool>& selected) override;

    bool ShareBookOnFacebook(const std::string& bookId) override
    {
        return sharing_ && sharing_->ShareBookOnFacebook(bookId);
    }

    void ShowQueued(const std::string& bookId) override { ShowQueueChange(bookId); }
    void ShowTransferStarted(const std::string& bookId) override { ShowProgress(bookId, 0); }
    void ShowProgress(const std::string& bookId, int percent) override;
    void ShowCompleted(const std::string& bookId, const std::string& downloadDate) override;
    void ShowNotQueued(const std::string& bookId) override { ShowQueueChange(bookId); }
    void ShowFailed(const std::string& bookId) override { ShowQueueChange(bookId); }
    void ShowDropped(const std::string& bookId) override { ShowQueueChange(bookId); }

    void RefreshShelfOverlays() override;

    // The connectivity watch's answer: the head of the queue shows as downloading only online.
    void ShowOnline(bool online);

private:
    // The covers follow the whole queue; the list shows the book's own status.
    void ShowQueueChange(const std::string& bookId);

    ShelfScreen& shelf_;
    IShelfReading* reading_ = nullptr;
    IBookSharing* sharing_ = nullptr;
    BookDownloads* downloads_ = nullptr;
    const LocalDatabase& database_;
    DesktopUrlOpener urls_;
    SystemClock clock_;
    ICollections* collections_ = nullptr;
    ICloud* cloud_ = nullptr;
};

// The shelf as a synchronisation run sees it: the shelf port's commands, and the shelf shown anew
// once a run wrote rows.
class ShelfSyncLink final : public ISyncShelf {
public:
    // `refresh` shows the shelf's new rows; empty while the shelf has no query of its own.
    ShelfSyncLink(ShelfPort& shelf, std::function<void()> refresh) : shelf_(shelf), refresh_(std::move(refresh)) { }

    void SetSyncControlsEnabled(bool enabled) override { shelf_.SetSyncControlsEnabled(enabled); }
    void Refresh() override
    {
        if (refresh_)
            refresh_();
    }
    void FocusShelf() override { shelf_.FocusCovers(); }

private:
    ShelfPort& shelf_;
    std::function<void()> refresh_;
};

// The synchronisation's cancel of a book whose files it is about to replace; nothing runs to
// cancel until the download queue joins.
class DownloadCancel final : public IDownloads {
public:
    void JoinDownloads(BookDownloads* downloads) { downloads_ = downloads; }
    void Cancel(const std::string& bookId) override;

private:
    BookDownloads* downloads_ = nullptr;
};

}  // namespace quillby
