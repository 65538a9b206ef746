#pragma once

#include "app/seams/UrlOpener.h"
#include "app/update/SaveFileDialog.h"

#include <QObject>
#include <atomic>
#include <memory>

class QAction;
class QTimer;
class QWidget;

namespace quillby {

class BackgroundWork;
class IConnectivity;
class IHttpGetter;
class IMessageBoxes;
class TaskPool;
class TfrmAutoUpdt;
class UpdateArea;

// The update area joined to the main window: the Help menu's "Check for update" (Update1) and the
// start-up's check, over the program's pool and GET.
class UpdateLinks : public QObject {
    Q_OBJECT
public:
    struct Links {
        TaskPool& pool;
        IHttpGetter& getter;
        IMessageBoxes& messages;
        IConnectivity& connectivity;
    };

    // The main window's parts the update acts on.
    struct Window {
        QWidget& window;  // owns the boxes; closed after the installer was handed over
        BackgroundWork& work;
        const std::atomic<bool>& isOnline;
        QAction& updateItem;  // Update1
        QTimer& restoreTimer;  // TimerRestoreWindow, started after the start-up's check
    };

    UpdateLinks(Window window, TfrmAutoUpdt& dialog, Links links);
    ~UpdateLinks() override;

    // The start-up's update step (the restore timer starts even when no check is made).
    void CheckForUpdate();

private:
    QTimer& restoreTimer_;
    DesktopUrlOpener urls_;
    QtSaveFileDialog saveDialog_;
    std::unique_ptr<UpdateArea> area_;
};

}  // namespace quillby
