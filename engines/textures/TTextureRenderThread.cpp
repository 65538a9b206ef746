#include "engines/textures/TTextureRenderThread.h"

#include <algorithm>

#include "core/util/DebugLog.h"
#include "engines/render/TMuRenderer.h"
#include "engines/textures/ColourFilters.h"
#include "engines/textures/PageCacheFile.h"
#include "engines/textures/TextureImage.h"
#include "engines/textures/TextureSize.h"

namespace quillby {

TTextureRenderThread::TTextureRenderThread(UiHandOver& handOver, Callbacks callbacks)
    : handOver_(handOver), callbacks_(std::move(callbacks))
{ }

TTextureRenderThread::~TTextureRenderThread()
{
    Stop();
}

void TTextureRenderThread::Start()
{
    if (thread_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        stop_ = false;
    }
    thread_ = std::thread([this] { Run(); });
}

void TTextureRenderThread::Stop()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void TTextureRenderThread::SetBook(const BookGeometry& book, std::uint64_t bookOpening, const std::string& cacheFolder)
{
    {
        std::lock_guard lock(mutex_);
        book_ = book;
        cacheFolder_ = cacheFolder;
        bookOpening_ = bookOpening;
        bookChanged_ = true;
        cachedReads_.clear();
    }
    changed_.notify_all();
}

void TTextureRenderThread::ClearBook(std::uint64_t bookOpening)
{
    SetBook(BookGeometry {}, bookOpening);
}

void TTextureRenderThread::RecycleImage(Bitmap32&& image)
{
    // One spare buffer, and not a huge one: it stays allocated while the thread is idle.
    constexpr std::size_t kLargestSpare = 2048 * 4096 * 4;
    if (image.pixels.capacity() > kLargestSpare)
        return;
    std::lock_guard lock(mutex_);
    if (image.pixels.capacity() > spareImage_.pixels.capacity())
        spareImage_ = std::move(image);
}

void TTextureRenderThread::Wake()
{
    {
        std::lock_guard lock(mutex_);
        workPending_ = true;
    }
    changed_.notify_all();
}

void TTextureRenderThread::ReadCached(const RenderRequest& request)
{
    {
        std::lock_guard lock(mutex_);
        cachedReads_.push_back(request);
    }
    changed_.notify_all();
}

void TTextureRenderThread::CancelCached(std::uint64_t textureId)
{
    std::lock_guard lock(mutex_);
    std::erase_if(cachedReads_, [textureId](const RenderRequest& r) { return r.textureId == textureId; });
}

std::optional<RenderRequest> TTextureRenderThread::TakeCachedRead()
{
    if (cachedReads_.empty())
        return std::nullopt;
    auto lowest = std::min_element(cachedReads_.begin(), cachedReads_.end(),
                                   [](const RenderRequest& a, const RenderRequest& b) { return a.page < b.page; });
    RenderRequest request = std::move(*lowest);
    cachedReads_.erase(lowest);
    return request;
}

void TTextureRenderThread::ReadCachedThumbnail(const RenderRequest& request)
{
    auto cached = ReadPageCacheFile(request.cacheFile);  // a bad file is deleted
    if (!cached) {
        handOver_.Post([this, request] {
            if (callbacks_.cachedUnreadable)
                callbacks_.cachedUnreadable(request);
        });
        return;
    }
    auto result = std::make_shared<RenderResult>();
    result->request = request;
    result->pageSize = {cached->header.pageWidth, cached->header.pageHeight};
    result->image = std::move(cached->bitmap);
    result->renderWidth = result->image.width;
    result->renderHeight = result->image.height;
    ApplyColourMode(result->image, request.colourMode);
    handOver_.Post([this, result] {
        if (callbacks_.deliverRendered)
            callbacks_.deliverRendered(std::move(*result));
    });
}

template <class T>
std::optional<T> TTextureRenderThread::CallOnUi(std::function<T()> call)
{
    auto slot = std::make_shared<std::optional<T>>();
    handOver_.Post([this, slot, call = std::move(call)] {
        T value = call();
        {
            std::lock_guard lock(mutex_);
            *slot = std::move(value);
        }
        changed_.notify_all();
    });
    // The user-interface thread may be busy for a while (an opening, a paint): cached thumbnails
    // are read meanwhile.
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stop_ || slot->has_value() || !cachedReads_.empty(); });
        if (stop_ || slot->has_value())
            break;
        const std::optional<RenderRequest> read = TakeCachedRead();
        lock.unlock();
        ReadCachedThumbnail(*read);
        lock.lock();
    }
    if (!slot->has_value())
        return std::nullopt;
    return std::move(*slot);
}

void TTextureRenderThread::Run()
{
    renderer_ = std::make_unique<TMuRenderer>();
    std::uint64_t opening = 0;
    bool justOpened = false;
    bool waitingForPack = false;
    auto retryAt = std::chrono::steady_clock::time_point::max();

    for (;;) {
        BookGeometry nextBook;
        std::string cacheFolder;
        bool bookChanged = false;
        bool retry = false;
        bool work = false;
        {
            std::unique_lock lock(mutex_);
            const auto ready = [&] { return stop_ || bookChanged_ || workPending_ || !cachedReads_.empty(); };
            if (waitingForPack && retryAt != std::chrono::steady_clock::time_point::max())
                changed_.wait_until(lock, retryAt, ready);
            else
                changed_.wait(lock, ready);
            if (stop_)
                break;
            work = workPending_ || bookChanged_;
            workPending_ = false;
            if (bookChanged_) {
                bookChanged_ = false;
                bookChanged = true;
                nextBook = book_;
                cacheFolder = cacheFolder_;
                opening = bookOpening_;
            }
            retry = waitingForPack && std::chrono::steady_clock::now() >= retryAt;
            work = work || retry;
        }
        if (bookChanged) {
            renderer_->Close();
            waitingForPack = false;
            retryAt = std::chrono::steady_clock::time_point::max();
            if (!nextBook.bookFolder.empty()) {
                // In this process only this thread writes cache files, and it writes none now:
                // a temporary file there was left by a run that ended mid-write.
                if (!cacheFolder.empty())
                    RemoveLeftoverTemporaries(cacheFolder);
                renderer_->Open(nextBook);
                justOpened = true;
            }
            renderer_->SetOnPackDamaged([this, opening](const std::string& path, const std::string& reason) {
                handOver_.Post([this, opening, path, reason] {
                    if (callbacks_.packDamaged)
                        callbacks_.packDamaged(opening, path, reason);
                });
            });
        }
        if (retry)
            retryAt = std::chrono::steady_clock::time_point::max();

        // Render until the queue has nothing left that can be rendered now. Without a book there
        // is nothing to ask for: an opening closes the old book just before it opens the new one,
        // and a pick asked for in between would come back for the new book, to be dropped and
        // asked for again once this thread has the new book, behind the opening's first paints.
        while (work && renderer_->IsOpen()) {
            {
                std::lock_guard lock(mutex_);
                if (stop_ || bookChanged_)
                    break;
            }
            auto pick = CallOnUi<PickResult>([this, retry] { return callbacks_.pickNextRequest(retry); });
            retry = false;
            if (!pick)
                break;
            waitingForPack = pick->pagesWaitingForPack;
            if (waitingForPack && retryAt == std::chrono::steady_clock::time_point::max())
                retryAt = std::chrono::steady_clock::now() + kRetryWaitingAfter;
            if (!pick->request)
                break;
            if (pick->request->bookOpening != opening || !renderer_->IsOpen()) {
                // The book changed under the request, or there is none: the result would be
                // dropped anyway. The next turn picks up the new book.
                std::lock_guard lock(mutex_);
                if (!bookChanged_)
                    workPending_ = false;
                break;
            }
            Process(*pick->request, justOpened, opening);
        }
        if (!waitingForPack)
            retryAt = std::chrono::steady_clock::time_point::max();
        // Cached thumbnails left over; a new book or a stop drops them.
        for (;;) {
            std::optional<RenderRequest> read;
            {
                std::lock_guard lock(mutex_);
                if (stop_ || bookChanged_)
                    break;
                read = TakeCachedRead();
            }
            if (!read)
                break;
            ReadCachedThumbnail(*read);
        }
    }
    renderer_.reset();
}

void TTextureRenderThread::Process(const RenderRequest& request, bool& justOpened, std::uint64_t opening)
{
    RenderResult result;
    result.request = request;
    result.pageSize = renderer_->PageSize(request.page);
    if (justOpened) {
        justOpened = false;
        handOver_.Post([this, opening] {
            if (callbacks_.bookOpened)
                callbacks_.bookOpened(opening);
        });
    }
    struct Size {
        int width;
        int height;
    };
    const PageExtent pageSize = result.pageSize;
    std::optional<Size> adjusted;
    if (request.sizedFor.width > 0 && request.sizedFor == pageSize) {
        adjusted = Size {request.renderWidth, request.renderHeight};
    } else {
        adjusted = CallOnUi<Size>([this, request, pageSize] {
            int height = request.height;
            int width = request.width;
            if (callbacks_.adjustRenderSize)
                callbacks_.adjustRenderSize(request, height, width, pageSize);
            return Size {width, height};
        });
    }
    if (!adjusted)
        return;
    // Whatever the hook asked for, no texture side exceeds the limit.
    const TextureSize size = ClampTextureSize({adjusted->width, adjusted->height});
    result.renderWidth = size.width;
    result.renderHeight = size.height;

    {
        std::lock_guard lock(mutex_);
        result.image = std::move(spareImage_);
        spareImage_ = Bitmap32();
    }
    // The cache keeps day colours whatever mode is on: a page bound for it is drawn in day colours
    // and filtered afterwards; any other is filtered band by band as it is drawn.
    const bool toCache = !request.cacheFile.empty();
    if (result.renderWidth <= 0 || result.renderHeight <= 0 ||
        !RenderTextureImageInColours(*renderer_, request.page, result.renderWidth, result.renderHeight,
                                     toCache ? kDayColours : request.colourMode, result.image)) {
        DebugLogFmt("file read exception %d", request.page);
        RecycleImage(std::move(result.image));
        handOver_.Post([this, request] {
            if (callbacks_.renderFailed)
                callbacks_.renderFailed(request);
        });
        return;
    }
    if (toCache) {
        WritePageCacheFile(result.image, request.cacheFile, result.pageSize.width, result.pageSize.height);
        ApplyColourModeToTexture(result.image, result.renderWidth, result.renderHeight, request.colourMode);
    }
    DebugLogFmt("sync fin on page: %d", request.page);
    auto shared = std::make_shared<RenderResult>(std::move(result));
    handOver_.Post([this, shared] {
        if (callbacks_.deliverRendered)
            callbacks_.deliverRendered(std::move(*shared));
    });
}

}  // namespace quillby
