/*
 * Builds the update area from the links passed in and the main window's work, state, deployment
 * host, data folder and file version, then connects the Help menu's Update1 action to the area's
 * manual check and hands the restore timer to the start-up check. Controls are found by object
 * name, so a control missing under that name stays unconnected.
 */
#include "app/update/UpdateLinks.h"

#include "app/mainwindow/FormMain.h"
#include "app/update/UpdateArea.h"
#include "app/widgets/Text.h"
#include "core/deploy/DeploymentSettings.h"
#include "core/paths/DataFolders.h"
#include "core/util/Version.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

namespace quillby {

// Parenting to the main window lets Qt delete this object along with that window.
UpdateLinks::UpdateLinks(TFormMain& main, TfrmAutoUpdt& dialog, Links links) : QObject(&main), main_(main)
{
    // urls_ and saveDialog_ are this object's own members, declared before area_, so they are
    // destroyed after the area that uses them.
    UpdateArea::Services services {links.getter,
                                   links.pool,
                                   main.Work(),
                                   links.messages,
                                   urls_,
                                   saveDialog_,
                                   links.connectivity,
                                   main.State().IsOnline,
                                   &main,
                                   GetDeploymentSettings().partnerHttpHost,
                                   GetDataFolder(),
                                   GetFileVersion()};
    area_ = std::make_unique<UpdateArea>(std::move(services), dialog);

    // When the form has no Update1 action, one is added to the Help menu with the language's
    // caption, or an English text when that caption is empty; with no Help menu, nothing gets
    // connected.
    auto* item = main.findChild<QAction*>(QStringLiteral("Update1"));
    if (!item) {
        if (auto* help = main.findChild<QMenu*>(QStringLiteral("Help1"))) {
            const std::string caption = links.language.Caption("CheckUpdate");
            item = help->addAction(caption.empty() ? QStringLiteral("Check for update") : Q(caption));
            item->setObjectName(QStringLiteral("Update1"));
        }
    }
    if (item)
        connect(item, &QAction::triggered, this, [this] { area_->Update1Click(); });
}

UpdateLinks::~UpdateLinks() = default;

void UpdateLinks::CheckForUpdate()
{
    // findChild yields null when no timer carries that name, and the area then receives null.
    area_->CheckForUpdate(main_.findChild<QTimer*>(QStringLiteral("TimerRestoreWindow")));
}

}  // namespace quillby
