#pragma once

#include "engines/bookview/BookTextureSource.h"
#include "engines/textures/TTextureFactory.h"

namespace quillby {

// The book view's texture source over the program's texture factory. Wiring, as the viewer in
// bench/bookview does it:
//   QSurfaceFormat::setDefaultFormat(GLBookRenderer::ViewFormat());   // before QApplication
//   QPointer<GLBookRenderer> view;
//   TTextureFactory factory(std::make_unique<GlTextureStore>([&] { if (view) view->MakeContextCurrent(); }));
//   TextureFactoryAdapter textures(factory);
//   view = new GLBookRenderer(textures, animations);   // animations: the one TAnimateThread
//   view->AttachToPanel(panel);   // once the panel has its size
//   view->InitGL();               // before OpenBook: cached thumbnails become textures at once
// A right-to-left book: SetInvertReadDirection(true) on both the adapter and the view first.
class TextureFactoryAdapter : public IBookTextureSource {
public:
    explicit TextureFactoryAdapter(TTextureFactory& factory) : factory_(factory) { }

    ViewTexture* Acquire(ViewTexture* previous, int page, int width, int height, bool thumbnail, bool force) override
    {
        return Handle(factory_.Acquire(Texture(previous), page, width, height, thumbnail, force));
    }
    ViewTexture* Release(ViewTexture* texture) override
    {
        factory_.Release(Texture(texture));
        return nullptr;
    }
    void Purge() override { factory_.Purge(); }
    bool OpenBook(const std::string& bookId, int pageCount, int packSize, const std::string& bookFolder) override
    {
        return factory_.OpenBook(bookId, pageCount, packSize, bookFolder, invertReadDirection_);
    }
    void CloseBook() override { factory_.CloseBook(); }
    int PageCount() const override { return factory_.PageCount(); }
    void SetCacheFolder(const std::string& folder) override { factory_.SetCacheFolder(folder); }

    ViewTextureState State(const ViewTexture* texture) const override
    {
        const TNuvTexture& t = *reinterpret_cast<const TNuvTexture*>(texture);
        ViewTextureState s;
        s.textureName = t.TextureName;
        s.placeholderName = t.PlaceholderName;
        s.uExtent = t.UExtent;
        s.vExtent = t.VExtent;
        s.requestedWidth = t.RequestedWidth;
        s.requestedHeight = t.RequestedHeight;
        s.pageWidth = t.PageWidth;
        s.pageHeight = t.PageHeight;
        s.thumbnail = t.Thumbnail;
        return s;
    }

    void SetOnTextureReady(TextureReady callback) override
    {
        if (callback)
            factory_.OnTextureReady = [cb = std::move(callback)](TTextureFactory&, TNuvTexture*) { cb(); };
        else
            factory_.OnTextureReady = nullptr;
    }
    void SetOnRenderSizeAdjust(RenderSizeAdjust callback) override
    {
        if (callback)
            factory_.OnRenderSizeAdjust = [cb = std::move(callback)](TTextureFactory&, int page, int& h, int& w,
                                                                     int pageH,
                                                                     int pageW) { cb(page, h, w, pageH, pageW); };
        else
            factory_.OnRenderSizeAdjust = nullptr;
    }

    // The reading direction the next OpenBook hands to the renderer.
    void SetInvertReadDirection(bool invert) { invertReadDirection_ = invert; }
    TTextureFactory& Factory() { return factory_; }

private:
    static TNuvTexture* Texture(ViewTexture* v) { return reinterpret_cast<TNuvTexture*>(v); }
    static ViewTexture* Handle(TNuvTexture* t) { return reinterpret_cast<ViewTexture*>(t); }

    TTextureFactory& factory_;
    bool invertReadDirection_ = false;
};

}  // namespace quillby
