#pragma once

#include <functional>
#include <utility>

#include "app/sync/SyncPorts.h"

class QStackedWidget;
class QWidget;

namespace quillby {

// The shelf screen's controls a run disables, handed in by the window so the shelf screen needs
// no knowledge of the synchronisation.
class ShelfSyncControls final : public ISyncShelf {
public:
    struct Controls {
        QWidget* shelf;
        QWidget* syncButton;
        QStackedWidget* pages;
        QWidget* covers;
        QWidget* thumbnailView;  // takes the focus when the covers show
    };

    // `refresh` shows the shelf's new rows; empty while the shelf has no query of its own.
    ShelfSyncControls(Controls controls, std::function<void()> refresh) : c_(controls), refresh_(std::move(refresh)) { }

    void SetSyncControlsEnabled(bool enabled) override;
    void Refresh() override;
    void FocusShelf() override;

private:
    Controls c_;
    std::function<void()> refresh_;
};

}  // namespace quillby
