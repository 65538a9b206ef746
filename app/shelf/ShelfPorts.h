#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/state/ShelfSortOrder.h"

namespace quillby {

// The shelf meets its neighbouring areas through these narrow interfaces; the main window passes
// the areas that implement them, the tests pass recording fakes.

// The shelf's pages: the covers, the list and My Cloud's page.
struct ShelfPages {
    static constexpr int kThumbnails = 0;
    static constexpr int kList = 5;
    static constexpr int kCloud = 7;
};

// What the shelf shows books by.
struct ShelfFilter {
    std::string userName;
    std::optional<long long> collectionId;
    ShelfSort sort;
    std::string searchBoxText;
};

struct CollectionRow {
    std::string id;
    std::string name;
};

// The collection area: its buttons and the two collection menus it owns. (Its counted captions
// follow the shelf's port on their own.)
class ICollections {
public:
    virtual ~ICollections() = default;
    // A fresh sign-in: the "Move to" and "My Book" collection menus and the collection buttons
    // for these rows (in table order), the group's height included.
    virtual void SetUpCollections(const std::vector<CollectionRow>& rows) = 0;
    // "All Books" (0) or "My Cloud" (1) of the library buttons; the collection button, -1 for none.
    virtual void SelectLibraryItem(int index) = 0;
    virtual void SelectCollectionButton(int index) = 0;
    // A collection stored by another area (the archive offer's): its button and menu items when
    // it was `created` there; either way the group fits its buttons and the collection menus have
    // an item to offer.
    virtual void CollectionStored(const CollectionRow& row, bool created) = 0;
};

// My Cloud: the archive offer after sign-in, the filtered list of deleted books, Delete Book.
class ICloud {
public:
    virtual ~ICloud() = default;
    virtual void OfferArchiveToCloud() = 0;
    // The filter is already escaped for the store's page.
    virtual void LoadDeletedBooks(const std::string& escapedFilter) = 0;
    virtual void MoveBookToCloud(const std::string& bookId) = 0;
};

// The download queue as the shelf sees it.
class IShelfDownloads {
public:
    virtual ~IShelfDownloads() = default;
    // Queues the book, or takes it off the queue when it was queued; `index` is the cover view on
    // the thumbnail page, the row on the list page.
    virtual void ToggleBookDownload(const std::string& bookId, int index) = 0;
    virtual bool BookFilesPresent(const std::string& bookId) = 0;
    virtual bool IsQueued(const std::string& bookId) = 0;
    // The context menu's Download and Cancel Download.
    virtual void DownloadFromMenu(const std::string& bookId) = 0;
    virtual void CancelDownload(const std::string& bookId) = 0;
};

// The two reading screens.
class IShelfReading {
public:
    virtual ~IShelfReading() = default;
    virtual void OpenPdfBook(const std::string& bookId) = 0;
    virtual void OpenEpubBook(const std::string& bookId) = 0;
};

// The painted thumbnail shelf on page 0.
class IShelfCovers {
public:
    virtual ~IShelfCovers() = default;
    virtual void BuildShelfPages() = 0;
    virtual void ResetWheel() = 0;
    // Edit mode ended: every cover's selection mark goes.
    virtual void ClearSelectionMarks() = 0;
    // The covers' edit mode and selection marks, by shelf position, after they changed.
    virtual void ShowSelection(bool editMode, const std::vector<bool>& selected) = 0;
};

// Sharing a book; false when the share failed.
class IBookSharing {
public:
    virtual ~IBookSharing() = default;
    virtual bool ShareBookOnFacebook(const std::string& bookId) = 0;
};

}  // namespace quillby
