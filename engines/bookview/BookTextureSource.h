#pragma once

#include <functional>
#include <string>

namespace quillby {

// A page texture as the book view holds it. The texture factory owns the object behind it;
// the view only keeps the handle between Acquire and Release and asks for its state.
struct ViewTexture;

// What the view reads from a texture it holds.
struct ViewTextureState {
    unsigned textureName = 0;  // 0 until the page image has arrived
    unsigned placeholderName = 0;  // thumbnail drawn while textureName is 0
    double uExtent = 1.0;  // right edge of the page image in texture coordinates
    double vExtent = 1.0;  // bottom edge
    int requestedWidth = 0;
    int requestedHeight = 0;
    int pageWidth = 0;  // page size from the PDF library; 0 until known
    int pageHeight = 0;
    bool thumbnail = false;
};

// The part of the texture factory the book view uses. The real factory sits behind a thin
// adapter; tests use a fake that records requests and delivers textures on demand.
class IBookTextureSource {
public:
    // (page, render height in/out, render width in/out, page height, page width)
    using RenderSizeAdjust =
        std::function<void(int page, int& renderHeight, int& renderWidth, int pageHeight, int pageWidth)>;
    using TextureReady = std::function<void()>;

    virtual ~IBookTextureSource() = default;

    // Releases `previous` (may be null) and returns a texture for the page at the given
    // width, shared with other holders of the same page and width unless `force` is set.
    virtual ViewTexture* Acquire(ViewTexture* previous, int page, int width, int height, bool thumbnail,
                                 bool force) = 0;
    // Drops one reference; always returns null for the caller to store.
    virtual ViewTexture* Release(ViewTexture* texture) = 0;
    // Frees every texture nobody holds any more.
    virtual void Purge() = 0;

    virtual bool OpenBook(const std::string& bookId, int pageCount, int packSize, const std::string& bookFolder) = 0;
    virtual void CloseBook() = 0;
    virtual int PageCount() const = 0;
    virtual void SetCacheFolder(const std::string& folder) = 0;

    virtual ViewTextureState State(const ViewTexture* texture) const = 0;

    virtual void SetOnTextureReady(TextureReady callback) = 0;
    virtual void SetOnRenderSizeAdjust(RenderSizeAdjust callback) = 0;
};

}  // namespace quillby
