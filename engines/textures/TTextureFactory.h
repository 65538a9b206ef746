#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engines/render/BookGeometry.h"
#include "engines/textures/TNuvTexture.h"
#include "engines/textures/TextureStore.h"
#include "engines/textures/UiHandOver.h"

namespace quillby {

class TTextureRenderThread;
class UiWakeNotifier;
struct RenderRequest;
struct RenderResult;

// Turns the book view's requests (page 12 at 900 x 1273; a thumbnail of page 12) into textures.
// Textures are shared by page, requested width and kind, reference-counted, rendered lowest
// page first (of one page the thumbnail first) on the render thread, and thumbnails are kept
// untinted in the page cache. A cached thumbnail knows its page's size at once; its image is
// read on the render thread and arrives as a rendering does, so this thread never decodes.
// Everything here runs on the user-interface thread.
class TTextureFactory {
public:
    using TextureReadyHandler = std::function<void(TTextureFactory& factory, TNuvTexture* texture)>;
    // page, render height (in/out), render width (in/out), page height, page width
    using RenderSizeAdjustHandler = std::function<void(TTextureFactory& factory, int page, int& renderHeight,
                                                       int& renderWidth, int pageHeight, int pageWidth)>;
    // A damaged pack file was closed and deleted: the book goes back to the download queue.
    using PackDamagedHandler = std::function<void(const std::string& bookId, const std::string& path)>;
    using RenderingPageHandler = std::function<void(int page)>;  // "Rendering page N."
    using BookOpenedHandler = std::function<void()>;

    static constexpr int kThumbnailSize = 512;

    // `wake` tells the user-interface thread that the render thread handed something over; by
    // default the Qt event loop of the thread creating the factory drains it. Tests pass their
    // own and drain HandOver() themselves.
    explicit TTextureFactory(std::unique_ptr<ITextureStore> store, std::function<void()> wake = {});
    ~TTextureFactory();  // stops and joins the render thread, frees every texture
    TTextureFactory(const TTextureFactory&) = delete;
    TTextureFactory& operator=(const TTextureFactory&) = delete;

    // The texture for (page, width, kind), reused unless forced; `previous` loses one reference.
    TNuvTexture* Acquire(TNuvTexture* previous, int page, int width, int height, bool thumbnail, bool force);
    // Drops one reference; returns nullptr for the caller to store.
    TNuvTexture* Release(TNuvTexture* texture);
    // Frees every texture nobody holds, last to first, taking it out of the queue.
    void Purge();

    bool OpenBook(const std::string& bookId, int pageCount, int packSize, const std::string& bookFolder,
                  bool invertReadDirection = false);
    bool OpenBook(const BookGeometry& book);
    // Forgets the book, empties the queue and frees every texture.
    void CloseBook();
    int PageCount() const { return book_.pageCount; }
    const BookGeometry& Book() const { return book_; }

    // Stores the page cache folder (with a trailing separator) and creates it when missing.
    void SetCacheFolder(const std::string& folder);
    const std::string& CacheFolder() const { return cacheFolder_; }

    // 0 day, 1 night, anything else sepia. Results rendered in another mode are dropped.
    void SetColorMode(int mode);
    int ColorMode() const { return colourMode_; }

    // Set once the render thread has opened the current book and read its first page's size.
    bool BookOpened() const { return bookOpened_; }
    void ClearBookOpened() { bookOpened_ = false; }

    // Pages whose pack was missing are tried again now (for example after a pack arrived).
    void RetryWaitingPages();

    TextureReadyHandler OnTextureReady;
    RenderSizeAdjustHandler OnRenderSizeAdjust;
    PackDamagedHandler OnPackDamaged;
    RenderingPageHandler OnRenderingPage;
    BookOpenedHandler OnBookOpened;

    const std::vector<std::unique_ptr<TNuvTexture>>& Textures() const { return textures_; }
    std::vector<int> QueuedPages() const;
    int DroppedResults() const { return droppedResults_; }
    UiHandOver& HandOver() { return handOver_; }

private:
    void Enqueue(TNuvTexture* texture);
    void RemoveFromQueue(const TNuvTexture* texture);
    void FreeTexture(std::size_t index);
    TNuvTexture* FindQueued(std::uint64_t id) const;
    TNuvTexture* FindReading(std::uint64_t id) const;
    bool IsCurrent(const RenderRequest& request) const;
    // Sends a thumbnail the page cache holds to the render thread to be read; false when the
    // cache has no whole-looking file for the page.
    bool ReadCachedThumbnail(TNuvTexture& texture);
    void LendToPages(const TNuvTexture& thumbnail);

    // Hand-overs from the render thread.
    RenderRequest MakeRequest(const TNuvTexture& texture) const;
    void ChooseRenderSize(RenderRequest& request);
    void AdjustRenderSize(const RenderRequest& request, int& renderHeight, int& renderWidth, int pageHeight,
                          int pageWidth);
    void DeliverRendered(RenderResult&& result);
    std::string ThumbnailCachePath(int page) const;
    void RenderFailed(const RenderRequest& request);
    void CachedUnreadable(const RenderRequest& request);

    std::unique_ptr<ITextureStore> store_;
    UiHandOver handOver_;
    std::unique_ptr<UiWakeNotifier> wakeNotifier_;
    std::unique_ptr<TTextureRenderThread> thread_;

    std::vector<std::unique_ptr<TNuvTexture>> textures_;
    std::vector<TNuvTexture*> queue_;  // ordered by page, not owning
    std::vector<TNuvTexture*> reading_;  // cached thumbnails the render thread reads, not owning
    BookGeometry book_;
    std::uint64_t bookOpening_ = 0;
    std::uint64_t nextTextureId_ = 0;
    std::string cacheFolder_;
    int colourMode_ = 0;
    bool bookOpened_ = false;
    int droppedResults_ = 0;
};

}  // namespace quillby
