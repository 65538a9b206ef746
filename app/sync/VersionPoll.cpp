/*
 * Decides whether the store's version poll calls for a synchronisation by comparing the store's
 * reply with the stored library version.
 */
#include "app/sync/VersionPoll.h"

#include <exception>

#include "app/sync/SyncPorts.h"
#include "core/db/LocalDatabase.h"
#include "core/util/DebugLog.h"

namespace quillby {

bool PollReplyNeedsSync(const std::string& reply, const std::string& storedVersion)
{
    // A failed request returns "", which fails this prefix test.
    if (reply.compare(0, 8, "nuvvalid") != 0)
        return false;
    return reply == "nuvvalidnocachefound" || reply.substr(8, 20) != storedVersion;
}

bool PollStore(ISyncStore& store, const LocalDatabase& database, const std::string& token, const CancelToken& cancel)
{
    std::string stored;
    try {
        stored = database.GetUserField("mybooks_version");
    } catch (const std::exception& e) {
        DebugLog(std::string("version poll: ") + e.what());
        // An unreadable stored version asks for no synchronisation rather than guessing one.
        return false;
    }
    return PollReplyNeedsSync(store.IsMyBooksValid(token, &cancel), stored);
}

}  // namespace quillby
