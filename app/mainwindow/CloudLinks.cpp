/*
 * Assembles My Cloud's services from the program's parts. Most references pass straight through,
 * while lambdas bind the store client, the book folders and covers on disk, the sync area and the
 * window for the archive offer.
 */
#include "app/mainwindow/CloudLinks.h"

#include <QWidget>
#include <filesystem>

#include "app/cloud/FormArchiveToCloud.h"
#include "app/sync/SyncArea.h"
#include "app/widgets/Waiting.h"
#include "core/deploy/DeploymentSettings.h"
#include "core/paths/DataFolders.h"
#include "core/util/TimeStamp.h"
#include "core/ws/DeployedStoreClient.h"

namespace quillby {

CloudArea::Services DeployedCloudServices(const CloudLinkParts& p)
{
    // The lambdas capture these locals rather than `p`, which may not outlive the returned
    // services.
    DeployedStoreClient& store = p.store;
    TWaiting* waiting = p.waiting;
    // A pointer to the main window's pointer, read at call time, so a sync area attached later is
    // still found; while it is null, the sync does nothing.
    SyncArea* const* sync = p.sync;
    QWidget* window = p.window;
    return {
        .database = p.database,
        .global = p.global,
        .messages = p.messages,
        .shelf = p.shelf,
        .covers = p.covers,
        .downloads = p.downloads,
        .state = p.state,
        .collections = p.collections,
        .deleteFromMyBook =
            [&store](const std::string& token, const std::string& ids, const CancelToken* cancel) {
                return store.Client().WsDeleteFromMyBook(token, ids, cancel);
            },
        .deleteBookFolder = [](const std::string& userName,
                               const std::string& bookId) { DeleteBookFolder(userName, bookId); },
        .deleteSmallCover =
            [](const std::string& bookId) {
                // An id that fails IsValidBookId deletes nothing.
                if (!IsValidBookId(bookId))
                    return;
                // With the error_code overload, a missing file or a failed removal throws nothing
                // and is ignored.
                std::error_code ignored;
                std::filesystem::remove(GetThumbnailFolder() + "small/" + bookId + ".jpg", ignored);
            },
        .syncMyBooks =
            [waiting, sync] {
                if (waiting)
                    waiting->ShowOnSync = false;
                if (*sync)
                    (*sync)->StartStoreSync();
            },
        .askArchiveChoice =
            [window] {
                // A window of its own: at the shelf set-up the main window is disabled and minimised.
                TFormArchiveToCloud offer;
                // Moves the offer so that its centre sits on the window's frame centre.
                offer.move(window->frameGeometry().center() - offer.rect().center());
                offer.exec();
                return offer.GetChoice();
            },
        .now = [] { return LocalStamp(std::chrono::system_clock::now()); },
        .partnerHost = GetDeploymentSettings().partnerHost,
    };
}

}  // namespace quillby
