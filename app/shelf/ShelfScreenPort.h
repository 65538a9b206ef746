/*
 * Declares ShelfScreenPort, a final ShelfPort implementation that answers every ShelfPort query
 * and command through a ShelfScreen it references. Model() is its one private helper, which the
 * queries share.
 */
#pragma once

#include "app/shelf/ShelfPort.h"

namespace quillby {

// Forward declarations are enough because the header only holds a reference and returns a pointer.
class ShelfModel;
class ShelfScreen;

// The shelf screen and its handlers as the neighbouring areas see them.
class ShelfScreenPort final : public ShelfPort {
    Q_OBJECT
public:
    // Explicit, so a ShelfScreen never converts silently into a port.
    explicit ShelfScreenPort(ShelfScreen& screen);

    Places NeighbourPlaces() const override;
    QWidget* Window() const override;
    bool Joined() const override;
    bool Ready() const override;
    int CurrentPage() const override;
    void ShowPage(int page) override;
    bool ThumbnailMode() const override;
    bool Searching() const override;
    int ShownCount() const override;
    std::optional<ShelfFilter> CurrentFilter() const override;
    std::optional<long long> CollectionFilter() const override;
    void SetCollectionFilter(std::optional<long long> collectionId) override;
    std::vector<std::string> BookIds() const override;
    std::vector<bool> Selected() const override;
    void FillList() override;
    void BooksMoved() override;
    void FocusCurrentView() override;
    void LeaveEditMode() override;
    void SetEditEnabled(bool enabled) override;
    void MoveSelectionToCollection(const QAction* item) override;
    void SetSyncControlsEnabled(bool enabled) override;
    void FocusCovers() override;

private:
    // The shelf's model once it is joined, else null.
    const ShelfModel* Model() const;

    // A reference member: the port cannot be re-pointed at another screen and is not
    // copy-assignable.
    ShelfScreen& screen_;
};

}  // namespace quillby
