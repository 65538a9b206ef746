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
    ShelfLinks(ShelfScreen& shelf, BookDownloads& downloads, std::string databasePath);

    const LocalDatabase& Database() const { return database_; }
    IUrlOpener& Urls() { return urls_; }
    IClock& Clock() { return clock_; }

    void SetUpCollections(const std::vector<CollectionRow>&) override { }
    void SelectLibraryItem(int) override { }
    void SelectCollectionButton(int) override { }
    void UpdateShelfCaptions() override { }

    void OfferArchiveToCloud() override { }
    void LoadDeletedBooks(const std::string&) override { }
    void MoveBookToCloud(const std::string&) override { }

    void ToggleBookDownload(const std::string& bookId, int index) override;
    bool BookFilesPresent(const std::string& bookId) override;
    bool IsQueued(const std::string& bookId) override;
    void DownloadFromMenu(const std::string& bookId) override;
    void CancelDownload(const std::string& bookId) override;

    void OpenPdfBook(const std::string&) override { }
    void OpenEpubBook(const std::string&) override { }

    void BuildShelfPages() override;
    void ResetWheel() override { }
    void ClearSelectionMarks() override { }

    bool ShareBookOnFacebook(const std::string&) override { return false; }

private:
    ShelfScreen& shelf_;
    BookDownloads& downloads_;
    LocalDatabase database_;
    DesktopUrlOpener urls_;
    SystemClock clock_;
};

}  // namespace quillby
