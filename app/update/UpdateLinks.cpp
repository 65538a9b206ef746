#include "app/update/UpdateLinks.h"

#include "app/update/UpdateArea.h"
#include "app/widgets/Text.h"
#include "core/deploy/DeploymentSettings.h"
#include "core/paths/DataFolders.h"
#include "core/util/Version.h"

#include <QAction>
#include <QWidget>

namespace quillby {

UpdateLinks::UpdateLinks(Window window, TfrmAutoUpdt& dialog, Links links)
    : QObject(&window.window), restoreTimer_(window.restoreTimer)
{
    UpdateArea::Services services {.getter = links.getter,
                                   .pool = links.pool,
                                   .work = window.work,
                                   .messages = links.messages,
                                   .urls = urls_,
                                   .saveDialog = saveDialog_,
                                   .connectivity = links.connectivity,
                                   .isOnline = window.isOnline,
                                   .mainWindow = &window.window,
                                   .partnerHttpHost = GetDeploymentSettings().partnerHttpHost,
                                   .dataFolder = GetDataFolder(),
                                   .fileVersion = GetFileVersion()};
    area_ = std::make_unique<UpdateArea>(std::move(services), dialog);
    connect(&window.updateItem, &QAction::triggered, this, [this] { area_->Update1Click(); });
}

UpdateLinks::~UpdateLinks() = default;

void UpdateLinks::CheckForUpdate()
{
    area_->CheckForUpdate(&restoreTimer_);
}

}  // namespace quillby
