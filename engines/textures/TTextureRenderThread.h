#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engines/render/BookGeometry.h"
#include "engines/render/TMuFile.h"
#include "engines/textures/Bitmap32.h"
#include "engines/textures/UiHandOver.h"

namespace quillby {

class TMuRenderer;

// What the render thread is asked for. `textureId` and `bookOpening` say which texture of which
// opening of the book it is for; a result whose identity is no longer current is dropped.
struct RenderRequest {
    std::uint64_t textureId = 0;
    std::uint64_t bookOpening = 0;
    int colourMode = 0;
    int page = 0;
    int width = 0;
    int height = 0;
    bool thumbnail = false;
    std::string cacheFile;  // thumbnails: where the untinted image goes; empty otherwise
    // Set by the pick when the page's size was known there: the render size the user-interface
    // thread chose for a page of that size. The render thread asks it again only when the page
    // turns out to have another size.
    PageExtent sizedFor;
    int renderWidth = 0;
    int renderHeight = 0;
};

struct RenderResult {
    RenderRequest request;
    int renderWidth = 0;
    int renderHeight = 0;
    PageExtent pageSize;
    Bitmap32 image;  // power-of-two sides, the page in its top-left corner, colour mode applied
};

// The page render thread. It sleeps on a condition variable until a request, a new book or a
// stop arrives, takes the lowest queued page from the user-interface thread, renders it with
// its own TMuRenderer and hands the result back. Thumbnails kept in the page cache are handed to
// it directly (ReadCached): it reads them, lowest page first, whenever it would otherwise wait,
// including while the user-interface thread has yet to answer it, and delivers them as it
// delivers renderings. Every exchange with the user-interface thread goes through the
// UiHandOver; a stop abandons a pending exchange, so joining never deadlocks.
class TTextureRenderThread {
public:
    struct PickResult {
        std::optional<RenderRequest> request;
        bool pagesWaitingForPack = false;
    };
    // All of these run on the user-interface thread.
    struct Callbacks {
        // The lowest queued request not waiting for its pack; with `retryWaiting` the waiting
        // ones count again first.
        std::function<PickResult(bool retryWaiting)> pickNextRequest;
        // May change the render size; returning with a size of 0 skips the request. Not called
        // for a request whose size the pick chose for the page's actual size.
        std::function<void(const RenderRequest&, int& renderHeight, int& renderWidth, PageExtent pageSize)>
            adjustRenderSize;
        std::function<void(RenderResult&&)> deliverRendered;
        // No image could be made (pack missing or damaged, nothing to render).
        std::function<void(const RenderRequest&)> renderFailed;
        // A cached thumbnail could not be read; a bad file has been deleted, so rendering the
        // page writes it anew.
        std::function<void(const RenderRequest&)> cachedUnreadable;
        std::function<void(std::uint64_t bookOpening)> bookOpened;
        std::function<void(std::uint64_t bookOpening, const std::string& path, const std::string& reason)> packDamaged;
    };

    // How long pages whose pack was missing wait before they are tried again.
    static constexpr std::chrono::milliseconds kRetryWaitingAfter {1000};

    TTextureRenderThread(UiHandOver& handOver, Callbacks callbacks);
    ~TTextureRenderThread();  // stops and joins
    TTextureRenderThread(const TTextureRenderThread&) = delete;
    TTextureRenderThread& operator=(const TTextureRenderThread&) = delete;

    void Start();
    void Stop();

    // The book to show from the next loop turn on; `bookOpening` identifies this opening.
    // Temporary files left in `cacheFolder` by an earlier run are removed first.
    void SetBook(const BookGeometry& book, std::uint64_t bookOpening, const std::string& cacheFolder = {});
    void ClearBook(std::uint64_t bookOpening);
    // A request was queued or the queue changed.
    void Wake();
    // Reads the thumbnail at `request.cacheFile` and delivers it, or reports it unreadable.
    // Reads still pending are dropped when the book changes.
    void ReadCached(const RenderRequest& request);
    // The texture is gone: its read, if still pending, is dropped.
    void CancelCached(std::uint64_t textureId);
    // Any thread: a delivered image whose memory the next rendering may reuse.
    void RecycleImage(Bitmap32&& image);

private:
    template <class T>
    std::optional<T> CallOnUi(std::function<T()> call);
    void Run();
    void Process(const RenderRequest& request, bool& justOpened, std::uint64_t opening);
    // Takes the pending read of the lowest page; the mutex must be held.
    std::optional<RenderRequest> TakeCachedRead();
    void ReadCachedThumbnail(const RenderRequest& request);

    UiHandOver& handOver_;
    Callbacks callbacks_;
    std::unique_ptr<TMuRenderer> renderer_;

    std::mutex mutex_;
    std::condition_variable changed_;
    bool stop_ = false;
    bool workPending_ = false;
    bool bookChanged_ = false;
    BookGeometry book_;
    std::string cacheFolder_;
    std::uint64_t bookOpening_ = 0;
    std::vector<RenderRequest> cachedReads_;
    Bitmap32 spareImage_;

    std::thread thread_;
};

}  // namespace quillby
