#pragma once

#include <string>

#include "core/ws/StoreClient.h"

namespace quillby {

class CancelToken;

// The two store methods the synchronisation and the version poll call; each returns the raw
// reply, "" when the request failed. Called from the user-interface thread and from the pool.
class ISyncStore {
public:
    virtual ~ISyncStore() = default;
    // `overLimit` is set when the reply was refused for its size.
    virtual std::string SyncMyBooks(const std::string& token, const std::string& version, const CancelToken* cancel,
                                    bool* overLimit) = 0;
    virtual std::string IsMyBooksValid(const std::string& token, const CancelToken* cancel) = 0;
};

class StoreSyncClient final : public ISyncStore {
public:
    explicit StoreSyncClient(StoreClient& client) : client_(client) { }
    std::string SyncMyBooks(const std::string& token, const std::string& version, const CancelToken* cancel,
                            bool* overLimit) override
    {
        return client_.WsSyncMyBooks(token, version, cancel, overLimit);
    }
    std::string IsMyBooksValid(const std::string& token, const CancelToken* cancel) override
    {
        return client_.WsIsMyBooksValid(token, cancel);
    }

private:
    StoreClient& client_;
};

// The reading screens as the synchronisation sees them: which book the visible one shows, and
// its back action.
class IReadingScreens {
public:
    enum class Screen { None, Pdf, Epub };
    struct Shown {
        Screen screen = Screen::None;
        std::string bookId;
    };
    virtual ~IReadingScreens() = default;
    virtual Shown ShownBook() = 0;
    virtual void Back(Screen screen) = 0;
};

// The book downloads as the synchronisation sees them.
class IDownloads {
public:
    virtual ~IDownloads() = default;
    virtual void Cancel(const std::string& bookId) = 0;
};

class NoDownloads final : public IDownloads {
public:
    void Cancel(const std::string&) override { }
};

// Signs the user out after the store rejected the token.
class ISignOut {
public:
    virtual ~ISignOut() = default;
    virtual void SignOut() = 0;
};

// The shelf controls a synchronisation run touches.
class ISyncShelf {
public:
    virtual ~ISyncShelf() = default;
    // The Sync button, the page control and the thumbnail view.
    virtual void SetSyncControlsEnabled(bool enabled) = 0;
    // Shows the shelf's new state after rows were written.
    virtual void Refresh() = 0;
    // After a run the shelf's first page takes the focus when the shelf shows.
    virtual void FocusShelf() = 0;
};

}  // namespace quillby
