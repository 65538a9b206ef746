#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engines/bookview/BookTextureSource.h"

namespace quillby {

// The fake's texture record (the real factory has its own type behind the same handle).
struct ViewTexture {
    ViewTextureState state;
    int page = 0;
    int refCount = 0;
    bool queued = false;
    int renderWidth = 0;  // after the view's render-size adjustment
    int renderHeight = 0;
};

}  // namespace quillby

namespace quillby::test {

// Texture factory for tests: shares textures by page, width and kind like the real one,
// records every request, and delivers images only when the test says so.
class FakeTextureSource : public IBookTextureSource {
public:
    struct Request {
        int page, width, height;
        bool thumbnail, force;
    };
    // Page size reported for a page; 0 x 0 for an unknown page.
    std::function<std::pair<int, int>(int page)> pageSize = [](int) { return std::make_pair(600, 800); };
    // Makes the texture name of a delivered image; tests with OpenGL upload a real texture.
    std::function<unsigned(ViewTexture&)> makeTextureName = [this](ViewTexture&) { return nextName_++; };

    ViewTexture* Acquire(ViewTexture* previous, int page, int width, int height, bool thumbnail, bool force) override
    {
        requests.push_back({page, width, height, thumbnail, force});
        if (pageCount_ == 0)
            page = 0;
        if (previous)
            --previous->refCount;
        if (!force)
            for (auto& t : textures_)
                if (t->page == page && t->state.requestedWidth == width && t->state.thumbnail == thumbnail) {
                    ++t->refCount;
                    return t.get();
                }
        auto t = std::make_unique<ViewTexture>();
        t->page = page;
        t->refCount = 1;
        t->state.requestedWidth = width;
        t->state.requestedHeight = height;
        t->state.thumbnail = thumbnail;
        if (!thumbnail) {
            for (auto& other : textures_)
                if (other->state.thumbnail && other->page == page && other->state.textureName != 0) {
                    t->state.placeholderName = other->state.textureName;
                    t->state.pageWidth = other->state.pageWidth;
                    t->state.pageHeight = other->state.pageHeight;
                    t->state.uExtent = other->state.uExtent;
                    t->state.vExtent = other->state.vExtent;
                }
        }
        t->queued = page >= 1 && page <= pageCount_;
        textures_.push_back(std::move(t));
        return textures_.back().get();
    }

    ViewTexture* Release(ViewTexture* texture) override
    {
        if (texture)
            --texture->refCount;
        return nullptr;
    }

    void Purge() override
    {
        textures_.erase(
            std::remove_if(textures_.begin(), textures_.end(), [](const auto& t) { return t->refCount <= 0; }),
            textures_.end());
    }

    bool OpenBook(const std::string&, int pageCount, int, const std::string&) override
    {
        pageCount_ = pageCount;
        return true;
    }
    void CloseBook() override
    {
        pageCount_ = 0;
        textures_.clear();
    }
    int PageCount() const override { return pageCount_; }
    void SetCacheFolder(const std::string& folder) override { cacheFolder = folder; }
    ViewTextureState State(const ViewTexture* texture) const override { return texture->state; }
    void SetOnTextureReady(TextureReady callback) override { onReady_ = std::move(callback); }
    void SetOnRenderSizeAdjust(RenderSizeAdjust callback) override { onAdjust_ = std::move(callback); }

    // Renders every queued texture (lowest page first) and tells the view.
    int DeliverAll()
    {
        std::vector<ViewTexture*> queue;
        for (auto& t : textures_)
            if (t->queued)
                queue.push_back(t.get());
        std::stable_sort(queue.begin(), queue.end(), [](auto* a, auto* b) { return a->page < b->page; });
        for (ViewTexture* t : queue)
            Deliver(*t);
        return static_cast<int>(queue.size());
    }

    void Deliver(ViewTexture& t)
    {
        const auto [pw, ph] = pageSize(t.page);
        int w = t.state.requestedWidth;
        int h = t.state.requestedHeight;
        if (onAdjust_ && !t.state.thumbnail)
            onAdjust_(t.page, h, w, ph, pw);
        t.renderWidth = w;
        t.renderHeight = h;
        t.state.pageWidth = pw;
        t.state.pageHeight = ph;
        t.state.placeholderName = 0;
        t.state.textureName = makeTextureName(t);
        t.queued = false;
        if (onReady_)
            onReady_();
    }

    // Gives every thumbnail request an image at once, as a filled page cache would.
    void DeliverThumbnails()
    {
        for (auto& t : textures_)
            if (t->state.thumbnail && t->queued)
                Deliver(*t);
    }

    int LiveTextures() const { return static_cast<int>(textures_.size()); }
    int HeldTextures() const
    {
        return static_cast<int>(
            std::count_if(textures_.begin(), textures_.end(), [](const auto& t) { return t->refCount > 0; }));
    }
    const std::vector<std::unique_ptr<ViewTexture>>& Textures() const { return textures_; }
    bool HasTextureReady() const { return static_cast<bool>(onReady_); }

    std::vector<Request> requests;
    std::string cacheFolder;

private:
    std::vector<std::unique_ptr<ViewTexture>> textures_;
    int pageCount_ = 0;
    unsigned nextName_ = 1;
    TextureReady onReady_;
    RenderSizeAdjust onAdjust_;
};

}  // namespace quillby::test
