/*
 * Builds a LiteReaderChannel over the program's real pieces. It uses a row adapter over the local
 * database, a store adapter over the deployed client, and the main window as the window whose
 * activity the switch timer checks. The adapters are owned here and declared before channel_, so
 * they are built before the channel and destroyed after it, while the channel holds references to
 * them.
 */
#include "app/reading/lite/LiteReaderLinks.h"

#include <QCoreApplication>

#include "app/reading/lite/LiteReaderChannel.h"
#include "app/reading/lite/LiteReaderSeams.h"
#include "app/seams/ActiveWindowSeam.h"
#include "core/db/LocalDatabase.h"
#include "core/deploy/DeploymentSettings.h"
#include "core/paths/DataFolders.h"
#include "core/state/Global.h"
#include "core/ws/DeployedStoreClient.h"

namespace quillby {

namespace {

// The signed-in user's mybooks rows.
class DatabaseBookRow final : public ILiteBookRow {
public:
    DatabaseBookRow(std::string databasePath, TGlobal& global) : database_(std::move(databasePath)), global_(global) { }
    std::string Get(const std::string& bookId, const std::string& column) override
    {
        // The user name is read on every call, so the rows follow whoever is signed in; with
        // nobody signed in it is empty.
        return database_.GetBookField(UserName(), column, bookId);
    }
    void Set(const std::string& bookId, const std::string& column, const std::string& value) override
    {
        database_.SetBookField(UserName(), column, bookId, value);
    }

private:
    std::string UserName() const { return global_.CurrentUser ? global_.CurrentUser->UserName : std::string(); }
    LocalDatabase database_;
    TGlobal& global_;
};

class StoreOpenBook final : public IOpenBookQuery {
public:
    explicit StoreOpenBook(DeployedStoreClient& store) : store_(store) { }
    std::string UserOpenBook(const std::string& token, const std::string& bookId, const CancelToken& cancel) override
    {
        // The task's cancel token is handed to the client by address for the length of the
        // request.
        return store_.Client().WsUserOpenBook(token, bookId, &cancel);
    }

private:
    DeployedStoreClient& store_;
};

}  // namespace

LiteReaderLinks::LiteReaderLinks(Links links, QTimer& switchTimer, QAction& liteModeItem)
    : books_(std::make_unique<DatabaseBookRow>(links.databasePath, links.global)),
      openBook_(std::make_unique<StoreOpenBook>(links.store)),
      activeWindow_(std::make_unique<QtActiveWindow>(links.mainWindow))
{
    // The braces fill Services in field order: users, books, global, messages, pdf, activeWindow,
    // pool, store, work, owner.
    LiteReaderChannel::Services services {links.users, *books_,         links.global, links.messages,
                                          links.pdf,   *activeWindow_,  &links.pool,  openBook_.get(),
                                          &links.work, links.mainWindow};
    // The library folder is the executable's folder with "lib" appended. The places are then moved
    // into the channel.
    LiteReaderChannel::Places places {GetExeFolder() + "lib", GetResourceFolder(), links.databasePath,
                                      GetDeploymentSettings().storeWebHost};
    channel_ = std::make_unique<LiteReaderChannel>(services, std::move(places), switchTimer, liteModeItem);
}

LiteReaderLinks::~LiteReaderLinks() = default;

ILiteReader& LiteReaderLinks::Reader()
{
    return *channel_;
}

}  // namespace quillby
