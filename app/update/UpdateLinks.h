#pragma once

#include "app/seams/UrlOpener.h"
#include "app/update/SaveFileDialog.h"

#include <QObject>
#include <memory>

namespace quillby {

class IConnectivity;
class IHttpGetter;
class ILanguage;
class IMessageBoxes;
class TaskPool;
class TFormMain;
class TfrmAutoUpdt;
class UpdateArea;

// The update area joined to the main window: the Help menu's "Check for update" (Update1, made
// here when the menu has none) and the start-up's check, over the program's pool and GET.
class UpdateLinks : public QObject {
    Q_OBJECT
public:
    struct Links {
        TaskPool& pool;
        IHttpGetter& getter;
        IMessageBoxes& messages;
        IConnectivity& connectivity;
        ILanguage& language;
    };

    UpdateLinks(TFormMain& main, TfrmAutoUpdt& dialog, Links links);
    ~UpdateLinks() override;

    // The start-up's update step (the restore timer starts even when no check is made).
    void CheckForUpdate();

private:
    TFormMain& main_;
    DesktopUrlOpener urls_;
    QtSaveFileDialog saveDialog_;
    std::unique_ptr<UpdateArea> area_;
};

}  // namespace quillby
