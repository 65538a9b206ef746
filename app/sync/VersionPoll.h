#pragma once

#include <string>

namespace quillby {

class CancelToken;
class ISyncStore;
class LocalDatabase;

// True when the store's isMyBooksValid reply asks for a synchronisation: it begins "nuvvalid" and
// either names another library version than the stored one (at most 20 characters are compared)
// or says the store holds no cached version.
bool PollReplyNeedsSync(const std::string& reply, const std::string& storedVersion);

// The poll's work on a pool thread: the stored version read through `database` (a copy of its
// own, as the users row belongs to no thread), then the store asked with the token copied when the
// poll started. False when the stored version cannot be read.
bool PollStore(ISyncStore& store, const LocalDatabase& database, const std::string& token, const CancelToken& cancel);

// Counts the seconds the user spends in other programs; coming back to the main window after more
// than eight ticks away asks the store whether the library changed.
class ForegroundWatch {
public:
    enum class Front {
        MainWindow,
        OwnDialog,  // a confirmation box or the footnote dialog: time there neither counts nor resets
        Other,
    };

    // One tick of the watch; true when a version poll should start.
    bool Tick(Front front);
    // Time in the program's own modal dialogs, a synchronisation run or going offline never
    // starts a poll.
    void Reset() { awayTicks_ = 0; }
    int AwayTicks() const { return awayTicks_; }

private:
    int awayTicks_ = 0;
    bool mainWasInFront_ = false;
};

}  // namespace quillby
