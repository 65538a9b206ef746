/*
 * A single object implements six shelf ports for the shelf. It holds the shelf screen and the
 * downloads by reference, and owns the database, the URL opener and the clock that it hands out.
 * Collection and My Cloud calls pass through two pointers that ForwardTo sets after those areas
 * are built. Each forwarding method checks its pointer on every call, so a call made before
 * ForwardTo is dropped, not queued. Download calls and the page rebuild are implemented in the
 * source file.
 */
#pragma once

#include <memory>
#include <string>

#include "app/seams/Clock.h"
#include "app/seams/UrlOpener.h"
#include "app/shelf/ShelfPorts.h"
#include "core/db/LocalDatabase.h"

namespace quillby {

class BookDownloads;
class ShelfScreen;

// The shelf's ports joined to the areas that exist: downloads and the cover shelf. Collections, My
// Cloud, the reading screens and sharing are still to come: their ports do nothing yet.
class ShelfLinks final : public ICollections,
                         public ICloud,
                         public IShelfDownloads,
                         public IShelfReading,
                         public IShelfCovers,
                         public IBookSharing {
public:
    // The shelf screen and the downloads are held by reference and must outlive this object; the
    // path is used to build the owned database.
    ShelfLinks(ShelfScreen& shelf, BookDownloads& downloads, std::string databasePath);

    const LocalDatabase& Database() const { return database_; }
    IUrlOpener& Urls() { return urls_; }
    IClock& Clock() { return clock_; }

    // The collection and My Cloud areas, once built; until then their ports do nothing.
    void ForwardTo(ICollections* collections, ICloud* cloud)
    {
        // Neither pointer is owned. Either one may be null, and setting it back to null stops its
        // forwarding again.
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
    void UpdateShelfCaptions() override
    {
        if (collections_)
            collections_->UpdateShelfCaptions();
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

    // Opening a book from the shelf does nothing through these ports.
    void OpenPdfBook(const std::string&) override { }
    void OpenEpubBook(const std::string&) override { }

    void BuildShelfPages() override;
    // The wheel reset and the clearing of selection marks are empty.
    void ResetWheel() override { }
    void ClearSelectionMarks() override { }

    // Sharing a book always reports failure.
    bool ShareBookOnFacebook(const std::string&) override { return false; }

private:
    ShelfScreen& shelf_;
    BookDownloads& downloads_;
    // Read by BuildShelfPages for the shelf rows, and handed out through Database().
    LocalDatabase database_;
    DesktopUrlOpener urls_;
    SystemClock clock_;
    // Both stay null until ForwardTo sets them.
    ICollections* collections_ = nullptr;
    ICloud* cloud_ = nullptr;
};

}  // namespace quillby
