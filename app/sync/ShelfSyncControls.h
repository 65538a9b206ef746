#pragma once

#include <functional>
#include <utility>

#include "app/sync/SyncSeams.h"

class QWidget;

namespace quillby {

// The shelf screen's controls a run disables, found by their names so the shelf screen needs no
// knowledge of the synchronisation.
class ShelfSyncControls final : public ISyncShelf {
public:
    // `refresh` shows the shelf's new rows; empty while the shelf has no query of its own.
    ShelfSyncControls(QWidget* shelf, std::function<void()> refresh) : shelf_(shelf), refresh_(std::move(refresh)) { }

    void SetSyncControlsEnabled(bool enabled) override;
    void Refresh() override;
    void FocusShelf() override;

private:
    QWidget* shelf_;
    std::function<void()> refresh_;
};

}  // namespace quillby
