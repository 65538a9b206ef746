#pragma once

#include <QObject>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quillby {

// What the shelf shows, owned by its controller (user-interface thread only): the page and the
// view, the collection and search the books were filtered by, the books in the order shown and
// which of them edit mode picked. The shelf's port answers from it and its neighbours recaption on
// `changed`, so a change made anywhere reaches every caption without its maker telling them.
class ShelfModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The page of the shelf's page control that shows (ShelfPages).
    int Page() const { return page_; }
    void SetPage(int page);
    // The covers are the shelf's view (else the list).
    bool ThumbnailMode() const { return thumbnailMode_; }
    void SetThumbnailMode(bool on);
    // The collection shown; none = every collection. A typed id, never SQL text.
    std::optional<long long> CollectionFilter() const { return collectionFilter_; }
    void SetCollectionFilter(std::optional<long long> collectionId);

    // A build or a fill showed these books, found with the search box holding `searchBoxText`;
    // none of them is picked.
    void ShowBooks(std::vector<std::string> bookIds, std::string searchBoxText);
    // The books shown, in shelf order; a position here is the book's index.
    const std::vector<std::string>& BookIds() const { return bookIds_; }
    int ShownCount() const { return static_cast<int>(bookIds_.size()); }
    // The books shown are a search's (the box held neither nothing nor its placeholder).
    bool Searching() const { return searching_; }

    // Edit mode's picks, parallel to BookIds.
    const std::vector<bool>& Selected() const { return selected_; }
    void SelectAll(bool all);
    void ToggleSelected(std::size_t position);

    // Set up for a signed-in user; false before the first set-up and after a sign-out.
    bool Ready() const { return ready_; }
    void SetReady(bool ready);
    // Books changed collection or were written outside the shelf's own fills: what is counted
    // beside the shelf is counted again.
    void BooksMoved() { emit changed(); }
    // A sign-out: no book, pick, filter or search of the user who left.
    void Clear();

signals:
    void changed();

private:
    int page_ = 0;
    bool thumbnailMode_ = true;
    std::optional<long long> collectionFilter_;
    std::vector<std::string> bookIds_;
    std::vector<bool> selected_;
    bool searching_ = false;
    bool ready_ = false;
};

}  // namespace quillby
