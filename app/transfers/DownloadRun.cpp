/*
 * Runs one book's download on a pool thread. It clears leftover temporaries, asks the store for a
 * plan, records page_count and pack_size, then fetches each file in turn through FetchFile, which
 * streams to a temporary, checks it and renames it into place. A container is then unpacked by
 * UnpackContainer. Each FileResult maps to an outcome: a cancel returns the default Cancelled
 * outcome, a disk failure drops the book, and any other failure either switches to the spare path
 * or, when already on it, drops the book with a message. Only a run that passes every file stamps
 * download_date.
 */
#include "app/transfers/DownloadRun.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "app/transfers/DownloadPlan.h"
#include "core/paths/DataFolders.h"
#include "core/util/DebugLog.h"
#include "core/util/TimeStamp.h"
#include "core/ws/CancelToken.h"
#include "core/ws/HttpGet.h"
#include "core/ws/StoreClient.h"
#include "engines/epub/UnpackEpub.h"
#include "engines/render/BookGeometry.h"
#include "engines/render/PackCheck.h"

namespace fs = std::filesystem;

namespace quillby {
namespace {

// A file streams under the final name + this ending, is checked, then renamed: a temporary never
// carries a final name (".nuv" or ".nvbk" at the end), so a killed run leaves no half file that
// looks whole.
constexpr std::string_view kTempEnding = ".download";

// Compares the last bytes exactly, with case mattering. An empty ending always matches.
bool EndsWith(const std::string& text, std::string_view end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Saved means the file is in place. Failed is any unsuccessful transfer other than a file error or
// a cancel. Refused means the file arrived but failed its check. NotWritten means the disk refused
// it. Cancelled means the run was broken off.
enum class FileResult { Saved, Failed, Refused, NotWritten, Cancelled };

// A transfer's end in the debug log: its status, the length the reply gave (-1 for none) and the
// bytes that came, and for a failure without an error status its kind. Never the address.
void LogTransfer(const GetResult& got)
{
    DebugLogFmt("HTTPWorkEnd = %ld", got.status);
    DebugLogFmt("numBytes = %lld", got.contentLength ? static_cast<long long>(*got.contentLength) : -1LL);
    DebugLogFmt("MS.Size = %llu", static_cast<unsigned long long>(got.received));
    // An HTTP status failure is already in the status line, and a cancel is not a failure, so
    // neither gets an exception line.
    if (!got.Ok() && got.failure != GetFailure::HttpStatus && got.failure != GetFailure::Cancelled)
        DebugLog(std::string("Exception: ") + GetFailureName(got.failure) + "Exception msg: transfer failed");
}

// Filled only on the failing paths: the caller reads `status` after Failed and `cause` after
// NotWritten.
struct FileFailure {
    long status = 0;  // the HTTP error status, 0 for any other failure
    std::string cause;  // NotWritten: the system's words for what the disk refused
};

// The getter writes to the target plus ".download". The result goes through `whole` and only then
// takes the target's name. `failure` is written only for Failed and NotWritten.
FileResult FetchFile(IHttpGetter& getter, const std::string& url, const fs::path& target,
                     const std::function<bool(const fs::path&)>& whole, const DownloadRunInput& input,
                     const CancelToken& cancel, const std::function<void(const GetProgress&)>& onProgress,
                     FileFailure& failure)
{
    const fs::path temp = target.string() + std::string(kTempEnding);
    GetRequest request;
    request.url = url;
    request.stallLimitMs = input.stallLimitMs;
    request.deadlineMs = input.deadlineMs;
    request.cancel = &cancel;
    request.onProgress = onProgress;
    const GetResult got = getter.GetToFile(request, temp);
    LogTransfer(got);
    // The cancel is checked first, so a cancel that raced a finished transfer still discards the
    // file.
    if (cancel.IsCancelled() || got.failure == GetFailure::Cancelled) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return FileResult::Cancelled;
    }
    if (got.failure == GetFailure::File) {
        // When the getter recorded no errno (0), EIO supplies the words, so the cause still names
        // an I/O error.
        failure.cause = std::error_code(got.fileError ? got.fileError : EIO, std::generic_category()).message();
        return FileResult::NotWritten;
    }
    if (!got.Ok()) {
        // Only an HTTP error status is kept. Any other failure leaves 0, which the run later turns
        // into the pack message.
        failure.status = got.failure == GetFailure::HttpStatus ? got.status : 0;
        return FileResult::Failed;
    }
    std::error_code error;
    // A file that fails its check is deleted at once, so neither name is left on disk.
    if (!whole(temp)) {
        fs::remove(temp, error);
        return FileResult::Refused;
    }
    fs::rename(temp, target, error);
    if (error) {
        failure.cause = error.message();
        // A failed rename also removes the temporary, so the disk keeps neither name.
        fs::remove(temp, error);
        return FileResult::NotWritten;
    }
    return FileResult::Saved;
}

// Unpacks a container that arrived whole, on this (pool) thread, so the reading screen finds the
// book ready; a container not unpacked leaves neither itself nor anything unpacked behind, and
// is fetched whole again.
FileResult UnpackContainer(const DownloadRunInput& input, const CancelToken& cancel, FileFailure& failure)
{
    using Kind = UnpackResult::Kind;
    // The callback lets the unpacker stop once the token is cancelled.
    const UnpackResult unpacked = UnpackBookContainer(input.bookFolder, [&cancel] { return cancel.IsCancelled(); });
    if (unpacked.kind == Kind::Unpacked)
        return FileResult::Saved;
    std::error_code ignored;
    // Every kind but Unpacked comes here. Stopped maps to Cancelled, NotWritten keeps the
    // unpacker's reason, and any other kind counts as a refused file, which switches to the spare
    // path or drops the book.
    fs::remove(fs::path(input.bookFolder) / "01.nvbk", ignored);
    fs::remove_all(fs::path(input.bookFolder) / "temp", ignored);
    switch (unpacked.kind) {
    case Kind::Stopped:
        return FileResult::Cancelled;
    case Kind::NotWritten:
        failure.cause = unpacked.reason;
        return FileResult::NotWritten;
    default:
        return FileResult::Refused;
    }
}

}  // namespace

// Walks only the folder's top level. A missing or unreadable folder, or an iteration error, simply
// ends the walk. Entries that are not regular files are left alone.
void DeleteDownloadTemporaries(const std::string& bookFolder)
{
    std::error_code error;
    for (fs::directory_iterator it(bookFolder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Ours, and the getter's own temporaries of them (".<name>.download.XXXXXX.part").
        const bool ours = EndsWith(name, kTempEnding) ||
            (name.starts_with('.') && EndsWith(name, ".part") && name.find(kTempEnding) != std::string::npos);
        std::error_code ignored;
        if (ours && it->is_regular_file(ignored))
            fs::remove(it->path(), ignored);
    }
}

DownloadRunOutcome RunBookDownload(const DownloadRunInput& input, StoreClient& store, IHttpGetter& getter,
                                   IBookRows& rows, const CancelToken& cancel, const DownloadRunHooks& hooks)
{
    using Kind = DownloadRunOutcome::Kind;
    DownloadRunOutcome outcome;
    // Cleared before anything else, so a killed run's leftovers go even when this run later drops
    // the book.
    DeleteDownloadTemporaries(input.bookFolder);

    const std::string reply = store.WsBookDownloadStartNuv(input.token, input.bookId, &cancel);
    // A cancel during the store request returns the default outcome, Cancelled, with nothing
    // written.
    if (cancel.IsCancelled())
        return outcome;
    PlanOrMessage planned = PlanDownload(reply, input.bookId, input.useSparePath);
    if (!planned.plan) {
        outcome.kind = Kind::Dropped;
        outcome.message = planned.message;
        return outcome;
    }
    const DownloadPlan& plan = *planned.plan;
    if (plan.kind == DownloadPlan::Kind::OtherType) {
        outcome.kind = Kind::OtherType;
        outcome.message = download_text::kReadyToDownload;
        return outcome;
    }

    // Written before any file arrives, so the row holds the plan's counts even if the run stops
    // part way.
    rows.SetBookField(input.userName, input.bookId, "page_count", std::to_string(plan.pageCount));
    rows.SetBookField(input.userName, input.bookId, "pack_size", std::to_string(plan.packSize));
    const bool container = plan.kind == DownloadPlan::Kind::Container;
    if (container)
        DeleteFolder(input.bookFolder);  // an earlier edition's unpacked chapters go with it
    std::error_code error;
    // Also makes the book folder itself; whether this fails is not checked here.
    fs::create_directories(fs::path(input.bookFolder) / "temp", error);
    if (hooks.transferStarted)
        hooks.transferStarted();

    // For a container every pass fetches 01.nvbk. With packCount 0 no file is fetched and the run
    // goes straight to Completed.
    for (int pack = 0; pack < plan.packCount; ++pack) {
        const std::string name = container ? std::string("01.nvbk") : PackFileName(input.bookId, pack);
        // Packs already present are skipped, so a run after SwitchToSpare or a disk failure goes
        // on where the last one stopped. A container is never skipped, since its folder was just
        // emptied.
        if (!container && FileEntryExists(input.bookFolder + "/" + name, name))
            continue;
        auto onProgress = [&hooks, &plan, pack](const GetProgress& p) {
            if (!hooks.progress)
                return;
            const long long total = p.total ? static_cast<long long>(*p.total) : 0;
            // Example: pack 2 of 4 with half its bytes in gives (2 + 0.5) / 4 = 62.5 per cent,
            // which rounds half to even to 62. With no total, 0 is passed and only the packs done
            // count.
            hooks.progress(DownloadPercent(static_cast<long long>(p.received), total, pack, plan.packCount));
        };
        FileFailure failure;
        const std::string url = container ? plan.ContainerUrl() : plan.PackUrl(pack);
        // The number of pages this pack should hold; a container has none, so it gets -1.
        const int pages = container ? -1 : PagesInPack(plan.pageCount, plan.packSize, pack);
        // A pack must be a whole PDF and must also open with its pages. A container needs only the
        // ZIP checks.
        const auto whole = [container, pages](const fs::path& file) {
            return container ? IsWholeContainer(file.string())
                             : IsWholePack(file.string()) && PackFileOpens(file.string(), pages);
        };
        FileResult result =
            FetchFile(getter, url, fs::path(input.bookFolder) / name, whole, input, cancel, onProgress, failure);
        // Unpacking starts only once the container has its final name, and its result replaces the
        // fetch's.
        if (result == FileResult::Saved && container)
            result = UnpackContainer(input, cancel, failure);
        switch (result) {
        case FileResult::Saved:
            break;
        case FileResult::Cancelled:
            // The default outcome is Cancelled.
            return outcome;
        case FileResult::NotWritten:
            // The disk, not the store: the spare path would fare no better, and the files that
            // did arrive stay.
            outcome.kind = Kind::Dropped;
            outcome.message = download_text::NotSaved(failure.cause);
            return outcome;
        case FileResult::Failed:
        case FileResult::Refused:
            // On the main path the first failing file ends the run. The packs already saved stay,
            // and the spare run skips them.
            if (!input.useSparePath) {
                outcome.kind = Kind::SwitchToSpare;
                return outcome;
            }
            outcome.kind = Kind::Dropped;
            if (result == FileResult::Refused)
                outcome.message = download_text::kRefusedFile;
            else
                outcome.message = container && failure.status != 0 ? download_text::ContainerError(failure.status)
                                                                   : std::string(download_text::kPackError);
            return outcome;
        }
    }
    // A cancel that comes after the last file still leaves download_date unstamped.
    if (cancel.IsCancelled())
        return outcome;
    outcome.kind = Kind::Completed;
    outcome.downloadDate = hooks.stampNow ? hooks.stampNow() : LocalStamp(std::chrono::system_clock::now());
    rows.SetBookField(input.userName, input.bookId, "download_date", outcome.downloadDate);
    if (hooks.progress)
        hooks.progress(100);
    return outcome;
}

}  // namespace quillby
