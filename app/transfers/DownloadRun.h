#pragma once

#include <functional>
#include <string>

namespace quillby {

// The longest one file of a book may take to arrive, however steadily it trickles in.
inline constexpr int kDownloadDeadlineMs = 60 * 60 * 1000;

class CancelToken;
class IHttpGetter;
class StoreClient;

// The mybooks columns a run reads and writes, in the rows of the user named (copied when the
// work starts). Callable from any thread (each call opens a connection of its own).
class IBookRows {
public:
    virtual ~IBookRows() = default;
    virtual std::string GetBookField(const std::string& userName, const std::string& bookId,
                                     const std::string& column) = 0;
    virtual void SetBookField(const std::string& userName, const std::string& bookId, const std::string& column,
                              const std::string& value) = 0;
};

// What one run needs, copied on the user-interface thread when the run starts.
struct DownloadRunInput {
    std::string bookId;
    std::string token;
    std::string userName;
    std::string bookFolder;  // the book's own folder, without a trailing '/'
    bool useSparePath = false;
    int stallLimitMs = 30000;
    int deadlineMs = kDownloadDeadlineMs;
};

// How a run ended; the user-interface thread acts on it.
struct DownloadRunOutcome {
    enum class Kind {
        Completed,  // every file in place, download_date stamped (`downloadDate`)
        SwitchToSpare,  // the first failure: the book stays at the head, the spare path from now on
        Dropped,  // off the queue with `message` (empty: silently)
        OtherType,  // neither packs nor a container: "Ready to Download", off the queue
        Cancelled,  // broken off: nothing stamped, the queue as the canceller left it
    };
    Kind kind = Kind::Cancelled;
    std::string message;
    std::string downloadDate;
};

// Progress reports from the transferring thread: per cent of the whole run. Throttled by the
// caller of RunBookDownload's hooks, not here.
struct DownloadRunHooks {
    std::function<void()> transferStarted;
    std::function<void(int percent)> progress;
    // The local time as "yyyymmddhhnnss"; tests fix it.
    std::function<std::string()> stampNow;
};

// One run for one book: asks the store where the files are, writes page_count and pack_size,
// makes the folder, streams each missing file to a temporary beside its final name, checks it
// (a pack must open without a password and hold its pages) and renames it into place, unpacks a
// container, and stamps download_date once every file is there. Any failure of a file (an HTTP
// error status, a failed check, a refused container, a transport error, a stall, the deadline)
// ends the run: the first switches to the spare path, one on the spare path drops the book with
// its message (the store's, or that the file is damaged). A file the disk refuses drops the book
// at once with the cause.
// Blocks the calling (pool) thread; `cancel` ends it soon, with nothing stamped.
DownloadRunOutcome RunBookDownload(const DownloadRunInput& input, StoreClient& store, IHttpGetter& getter,
                                   IBookRows& rows, const CancelToken& cancel, const DownloadRunHooks& hooks);

// Deletes what a killed run left in a book folder: the download temporaries, never a final name.
void DeleteDownloadTemporaries(const std::string& bookFolder);

}  // namespace quillby
