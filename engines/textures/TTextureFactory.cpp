/*
 * Turns texture requests from the view into reference-counted textures and keeps them in step with
 * a render thread. Acquire either reuses an entry of textures_ or creates one. A new texture is
 * queued in page order for rendering, or, for a thumbnail the cache holds, gets its page size from
 * the file header at once and its image read on the render thread. The thread pulls work through
 * the callbacks set up in the constructor, and results come back through the hand-over to
 * DeliverRendered. Each request carries the book opening and colour mode, so results from an
 * earlier book or mode are recognised and dropped. textures_ owns every texture, while queue_ and
 * reading_ hold raw pointers that FreeTexture removes before the owner goes.
 */
#include "engines/textures/TTextureFactory.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/util/DebugLog.h"
#include "engines/textures/ColourFilters.h"
#include "engines/textures/PageCacheFile.h"
#include "engines/textures/TTextureRenderThread.h"
#include "engines/textures/UiWakeNotifier.h"

namespace quillby {

namespace {

// The first texture of the page with a positive size wins. Otherwise the result is a default
// extent, which callers treat as unknown through its width.
PageExtent KnownPageSize(const std::vector<std::unique_ptr<TNuvTexture>>& textures, int page)
{
    for (const auto& t : textures)
        if (t->Page == page && t->PageWidth > 0 && t->PageHeight > 0)
            return {t->PageWidth, t->PageHeight};
    return {};
}

}  // namespace

TTextureFactory::TTextureFactory(std::unique_ptr<ITextureStore> store, std::function<void()> wake)
    : store_(std::move(store))
{
    if (wake) {
        handOver_.SetWake(std::move(wake));
    } else {
        // This thread's event loop drains what the render thread hands over. The notifier dies
        // with the factory, after the render thread has been joined.
        wakeNotifier_ = std::make_unique<UiWakeNotifier>([this] { handOver_.Drain(); });
        // The lambda captures the raw notifier rather than this, so the wake function refers only
        // to the notifier.
        UiWakeNotifier* notifier = wakeNotifier_.get();
        handOver_.SetWake([notifier] { notifier->Wake(); });
    }
    TTextureRenderThread::Callbacks callbacks;
    // When retryWaiting is set, every waiting mark is cleared first. The loop takes the first
    // queued texture that is not waiting, which is the lowest page with its thumbnail first, and
    // keeps scanning only to report whether any page still waits for its pack.
    callbacks.pickNextRequest = [this](bool retryWaiting) {
        TTextureRenderThread::PickResult pick;
        if (retryWaiting)
            for (TNuvTexture* t : queue_)
                t->WaitingForPack = false;
        for (TNuvTexture* t : queue_) {
            if (t->WaitingForPack) {
                pick.pagesWaitingForPack = true;
            } else if (!pick.request) {
                pick.request = MakeRequest(*t);
            }
        }
        if (pick.request) {
            ChooseRenderSize(*pick.request);
            DebugLogFmt("rendering %d %d %d", pick.request->page, pick.request->width, pick.request->height);
            if (OnRenderingPage)
                OnRenderingPage(pick.request->page);
        }
        return pick;
    };
    callbacks.adjustRenderSize = [this](const RenderRequest& request, int& renderHeight, int& renderWidth,
                                        PageExtent pageSize) {
        // A zero render height tells the render thread to drop the request: the book or colour
        // mode changed, or the texture left the queue.
        if (!IsCurrent(request) || FindQueued(request.textureId) == nullptr) {
            renderHeight = 0;  // nobody waits for it any more
            return;
        }
        AdjustRenderSize(request, renderHeight, renderWidth, pageSize.height, pageSize.width);
    };
    callbacks.deliverRendered = [this](RenderResult&& result) { DeliverRendered(std::move(result)); };
    callbacks.renderFailed = [this](const RenderRequest& request) { RenderFailed(request); };
    callbacks.cachedUnreadable = [this](const RenderRequest& request) { CachedUnreadable(request); };
    callbacks.bookOpened = [this](std::uint64_t opening) {
        // Ignores reports from an earlier opening and any report once the factory holds a book
        // with no pages.
        if (opening != bookOpening_ || book_.pageCount <= 0)
            return;
        bookOpened_ = true;
        if (OnBookOpened)
            OnBookOpened();
    };
    callbacks.packDamaged = [this](std::uint64_t opening, const std::string& path, const std::string&) {
        // Damage reported for an earlier opening is not passed on.
        if (opening != bookOpening_)
            return;
        if (OnPackDamaged)
            OnPackDamaged(book_.bookId, path);
    };
    thread_ = std::make_unique<TTextureRenderThread>(handOver_, std::move(callbacks));
    thread_->Start();
}

TTextureFactory::~TTextureFactory()
{
    // The thread is stopped and joined first, so no callback or hand-over runs while textures are
    // freed. The notifier goes last because its drain lambda uses handOver_.
    thread_->Stop();
    thread_.reset();
    handOver_.Clear();
    reading_.clear();  // nothing to cancel: the thread is gone
    // Freeing from the back keeps the index valid and means erase moves nothing.
    while (!textures_.empty())
        FreeTexture(textures_.size() - 1);
    wakeNotifier_.reset();
}

// Opening and colour mode travel with the request so that IsCurrent can tell stale results apart.
// Only a thumbnail gets a cache file, and only when a cache folder is set.
RenderRequest TTextureFactory::MakeRequest(const TNuvTexture& texture) const
{
    RenderRequest request;
    request.textureId = texture.Id;
    request.bookOpening = bookOpening_;
    request.colourMode = colourMode_;
    request.page = texture.Page;
    request.width = texture.RequestedWidth;
    request.height = texture.RequestedHeight;
    request.thumbnail = texture.Thumbnail;
    if (texture.Thumbnail && !cacheFolder_.empty())
        request.cacheFile = ThumbnailCachePath(texture.Page);
    return request;
}

// For example, folder "/c" and page 7 give "/c/07". A folder already ending in '/' gets no second
// one.
std::string TTextureFactory::ThumbnailCachePath(int page) const
{
    std::string path = cacheFolder_;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + PageCacheFileName(page);
}

bool TTextureFactory::IsCurrent(const RenderRequest& request) const
{
    return request.bookOpening == bookOpening_ && request.colourMode == colourMode_;
}

TNuvTexture* TTextureFactory::FindQueued(std::uint64_t id) const
{
    for (TNuvTexture* t : queue_)
        if (t->Id == id)
            return t;
    return nullptr;
}

TNuvTexture* TTextureFactory::FindReading(std::uint64_t id) const
{
    for (TNuvTexture* t : reading_)
        if (t->Id == id)
            return t;
    return nullptr;
}

bool TTextureFactory::ReadCachedThumbnail(TNuvTexture& texture)
{
    if (cacheFolder_.empty())
        return false;
    // Only the header is read here: the page's size lays its rows out and fits the opening's
    // page at once, while the image is decoded on the render thread.
    const std::optional<PageCacheHeader> header = ReadWholePageCacheHeader(ThumbnailCachePath(texture.Page));
    if (!header)
        return false;
    texture.PageWidth = header->pageWidth;
    texture.PageHeight = header->pageHeight;
    // Until its image arrives the texture sits in reading_, not queue_. DeliverRendered or
    // CachedUnreadable takes it out.
    reading_.push_back(&texture);
    thread_->ReadCached(MakeRequest(texture));
    return true;
}

TNuvTexture* TTextureFactory::Acquire(TNuvTexture* previous, int page, int width, int height, bool thumbnail,
                                      bool force)
{
    // With no book, every request maps to page 0, which is never queued.
    if (book_.pageCount == 0)
        page = 0;
    // The previous reference is dropped before the lookup, so asking again for the same texture
    // leaves its count unchanged.
    if (previous != nullptr)
        --previous->RefCount;
    if (!force) {
        // Height is not part of the key, so the same page and width at another height returns the
        // existing texture.
        for (const auto& t : textures_) {
            // A thumbnail never stands in for a page texture, nor the reverse.
            if (t->Page == page && t->RequestedWidth == width && t->Thumbnail == thumbnail) {
                ++t->RefCount;
                return t.get();
            }
        }
    }
    auto texture = std::make_unique<TNuvTexture>();
    texture->Id = ++nextTextureId_;
    texture->RequestedWidth = width;
    texture->RequestedHeight = height;
    texture->Page = page;
    texture->RefCount = 1;
    TNuvTexture* result = texture.get();
    if (thumbnail) {
        texture->Thumbnail = true;
        // A thumbnail found in the cache is not queued: its image comes from the file.
        if (page > 0 && ReadCachedThumbnail(*texture)) {
            textures_.push_back(std::move(texture));
            return result;
        }
    } else {
        DebugLogFmt("rendering w %d", width);
    }
    // A thumbnail still being read lends its page size now and its image when it arrives.
    for (const auto& t : textures_) {
        // Matches a thumbnail that has an image or at least a size. A later match overwrites an
        // earlier one, so the last such thumbnail in textures_ is used.
        if (t->Thumbnail && t->Page == page && (t->TextureName != 0 || t->PageWidth > 0)) {
            texture->PlaceholderName = t->TextureName;
            texture->PageWidth = t->PageWidth;
            texture->PageHeight = t->PageHeight;
            texture->UExtent = t->UExtent;
            texture->VExtent = t->VExtent;
        }
    }
    // Pages outside 1 to pageCount are only logged and never queued, so they stay without an
    // image.
    if (page <= 0 || page > book_.pageCount)
        DebugLogFmt("What? %d", book_.pageCount);
    else
        Enqueue(result);
    textures_.push_back(std::move(texture));
    return result;
}

TNuvTexture* TTextureFactory::Release(TNuvTexture* texture)
{
    // Freeing is left to Purge, which frees any texture whose count has fallen to zero or below.
    if (texture != nullptr)
        --texture->RefCount;
    return nullptr;
}

void TTextureFactory::FreeTexture(std::size_t index)
{
    TNuvTexture* texture = textures_[index].get();
    // Both raw-pointer lists drop the texture before it is destroyed. A pending cache read is
    // cancelled on the thread so that its result cannot refer to it.
    RemoveFromQueue(texture);
    if (std::erase(reading_, texture) > 0)
        thread_->CancelCached(texture->Id);
    if (texture->TextureName != 0)
        store_->DeleteTexture(texture->TextureName);
    // Placeholders borrow a thumbnail's name: forget it when that thumbnail goes.
    if (texture->Thumbnail && texture->TextureName != 0)
        for (const auto& t : textures_)
            if (t->PlaceholderName == texture->TextureName)
                t->PlaceholderName = 0;
    textures_.erase(textures_.begin() + static_cast<std::ptrdiff_t>(index));
}

void TTextureFactory::Purge()
{
    // Walking backwards keeps the lower indices valid while entries are erased.
    for (std::size_t i = textures_.size(); i-- > 0;)
        if (textures_[i]->RefCount <= 0)
            FreeTexture(i);
}

void TTextureFactory::Enqueue(TNuvTexture* texture)
{
    // Lowest page first; of one page the thumbnail first: it is quick, shows while the page
    // renders, and tells the page's size, which an opening needs to fit the page before it
    // renders it at its size.
    const auto order = [](const TNuvTexture* t) { return std::pair {t->Page, t->Thumbnail ? 0 : 1}; };
    // upper_bound places the new texture after equal keys, so textures of the same page and kind
    // keep arrival order. For example, in [thumb 3, page 3, page 5] a thumb of page 5, key (5, 0),
    // goes before page 5, key (5, 1).
    auto at = std::upper_bound(queue_.begin(), queue_.end(), texture,
                               [&order](const TNuvTexture* a, const TNuvTexture* b) { return order(a) < order(b); });
    queue_.insert(at, texture);
    if (DebugEnabled()) {
        std::string pages;
        for (const TNuvTexture* t : queue_)
            pages += std::to_string(t->Page) + ", ";
        DebugLogFmt("queue: %s", pages.c_str());
    }
    // Lets the render thread pick from the changed queue.
    thread_->Wake();
}

void TTextureFactory::RemoveFromQueue(const TNuvTexture* texture)
{
    queue_.erase(std::remove(queue_.begin(), queue_.end(), texture), queue_.end());
}

std::vector<int> TTextureFactory::QueuedPages() const
{
    std::vector<int> pages;
    for (const TNuvTexture* t : queue_)
        pages.push_back(t->Page);
    return pages;
}

bool TTextureFactory::OpenBook(const std::string& bookId, int pageCount, int packSize, const std::string& bookFolder,
                               bool invertReadDirection)
{
    return OpenBook(BookGeometry {bookId, pageCount, packSize, invertReadDirection, bookFolder});
}

bool TTextureFactory::OpenBook(const BookGeometry& book)
{
    book_ = book;
    // Incrementing the opening makes every outstanding request of the previous book stale. Unlike
    // CloseBook, the queue and textures stay, and later requests carry the new opening.
    ++bookOpening_;
    bookOpened_ = false;
    thread_->SetBook(book_, bookOpening_, cacheFolder_);
    DebugLogFmt("slave.Openbook %d", book.pageCount);
    return true;
}

void TTextureFactory::CloseBook()
{
    book_ = BookGeometry {};
    ++bookOpening_;
    bookOpened_ = false;
    thread_->ClearBook(bookOpening_);
    // The lists are emptied before the textures are freed, so FreeTexture finds nothing of theirs
    // to cancel.
    queue_.clear();
    reading_.clear();
    while (!textures_.empty())
        FreeTexture(textures_.size() - 1);
}

void TTextureFactory::SetCacheFolder(const std::string& folder)
{
    // Stored as given; ThumbnailCachePath adds the separator. A failure to create the folder is
    // ignored through the error code.
    cacheFolder_ = folder;
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
    }
}

void TTextureFactory::SetColorMode(int mode)
{
    if (mode == colourMode_)
        return;
    colourMode_ = mode;
    // Renderings in the old mode are dropped when they arrive; the queue renders again, and
    // thumbnails still being read are read again in this mode.
    for (TNuvTexture* t : reading_) {
        thread_->CancelCached(t->Id);
        thread_->ReadCached(MakeRequest(*t));
    }
    thread_->Wake();
}

void TTextureFactory::RetryWaitingPages()
{
    // Same effect as pickNextRequest with retryWaiting: every queued page becomes eligible again.
    for (TNuvTexture* t : queue_)
        t->WaitingForPack = false;
    thread_->Wake();
}

void TTextureFactory::AdjustRenderSize(const RenderRequest& request, int& renderHeight, int& renderWidth,
                                       int pageHeight, int pageWidth)
{
    // Without a hook, the render sizes stay as the request gave them.
    if (OnRenderSizeAdjust)
        OnRenderSizeAdjust(*this, request.page, renderHeight, renderWidth, pageHeight, pageWidth);
}

void TTextureFactory::ChooseRenderSize(RenderRequest& request)
{
    // A texture of the page that knows its size (a cached thumbnail, an earlier rendering) lets
    // the hook choose the render size now: the render thread then renders as soon as it has
    // checked the size, without waiting on this thread a second time (which paints meanwhile).
    const PageExtent known = KnownPageSize(textures_, request.page);
    // With no known size the request goes out unsized, and the thread asks again through
    // adjustRenderSize.
    if (known.width <= 0)
        return;
    int height = request.height;
    int width = request.width;
    AdjustRenderSize(request, height, width, known.height, known.width);
    // sizedFor records the page size that the choice assumed.
    request.sizedFor = known;
    request.renderWidth = width;
    request.renderHeight = height;
}

void TTextureFactory::DeliverRendered(RenderResult&& result)
{
    TNuvTexture* texture = nullptr;
    // Looks first in the queue (a rendering), then among the cache reads. A stale or unknown
    // result is counted, and its image buffer goes back to the thread.
    if (IsCurrent(result.request)) {
        texture = FindQueued(result.request.textureId);
        if (texture == nullptr && (texture = FindReading(result.request.textureId)) != nullptr)
            std::erase(reading_, texture);
    }
    if (texture == nullptr) {
        ++droppedResults_;
        thread_->RecycleImage(std::move(result.image));
        return;
    }
    if (texture->TextureName != 0)
        store_->DeleteTexture(texture->TextureName);
    texture->TextureName = store_->CreateTexture(result.image);
    // The extents are the fraction of the texture covered by the page. For example, render width
    // 900 in a 1024-wide image gives a UExtent of about 0.879.
    texture->UExtent = static_cast<double>(result.renderWidth) / result.image.width;
    texture->VExtent = static_cast<double>(result.renderHeight) / result.image.height;
    texture->PageWidth = result.pageSize.width;
    texture->PageHeight = result.pageSize.height;
    // The texture now has its own image, so it no longer shows a placeholder.
    texture->PlaceholderName = 0;
    texture->WaitingForPack = false;
    RemoveFromQueue(texture);
    thread_->RecycleImage(std::move(result.image));
    if (texture->Thumbnail)
        LendToPages(*texture);
    DebugLogFmt("sync fin page %d/%u", texture->Page, texture->TextureName);
    if (OnTextureReady)
        OnTextureReady(*this, texture);
}

void TTextureFactory::LendToPages(const TNuvTexture& thumbnail)
{
    // Page textures asked for before their thumbnail arrived show it while they render.
    for (const auto& t : textures_) {
        // Only page textures of the same page that have no image yet borrow the thumbnail.
        if (t->Thumbnail || t->Page != thumbnail.Page || t->TextureName != 0)
            continue;
        t->PlaceholderName = thumbnail.TextureName;
        t->UExtent = thumbnail.UExtent;
        t->VExtent = thumbnail.VExtent;
        // A size the page already knows is kept. The thumbnail's size only fills in an unknown
        // one.
        if (t->PageWidth <= 0) {
            t->PageWidth = thumbnail.PageWidth;
            t->PageHeight = thumbnail.PageHeight;
        }
    }
}

void TTextureFactory::CachedUnreadable(const RenderRequest& request)
{
    // Only the opening is compared here, not the colour mode.
    TNuvTexture* texture = request.bookOpening == bookOpening_ ? FindReading(request.textureId) : nullptr;
    if (texture == nullptr)
        return;
    // The bad file is gone: rendering the page writes it anew.
    std::erase(reading_, texture);
    // Queued like any new texture, so rendering the page produces the image and the cache file.
    Enqueue(texture);
}

void TTextureFactory::RenderFailed(const RenderRequest& request)
{
    TNuvTexture* texture = IsCurrent(request) ? FindQueued(request.textureId) : nullptr;
    // A waiting texture stays in the queue but is skipped until a retry. The wake lets the thread
    // move on to the next page.
    if (texture != nullptr)
        texture->WaitingForPack = true;
    thread_->Wake();
}

}  // namespace quillby
