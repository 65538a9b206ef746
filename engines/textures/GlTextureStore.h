#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engines/textures/TextureStore.h"

namespace quillby {

// OpenGL pixel formats the upload takes (values of GL_RGBA and GL_BGR_EXT).
constexpr unsigned kGlRgba = 0x1908;
constexpr unsigned kGlBgrExt = 0x80E0;

// Texture routines on the current OpenGL context (a compatibility-profile context: the texture
// environment mode is fixed-function state).
unsigned CreateTexture(int width, int height, unsigned pixelFormat, const void* pixels);
void UploadTextureImage(int width, int height, unsigned pixelFormat, const void* pixels);
void DeleteTexture(unsigned name);
// The text of an OpenGL error code, as the GLU error strings read.
const char* GlErrorText(unsigned error);

// Texture from a BMP stream: 32-bit rows as GL_RGBA, 24-bit rows as GL_BGR_EXT, other depths
// make no texture (name 0). A stream that cannot be read gives false and calls `onReadError`: the
// caller tells the user (the view shows "Unable to read from resource", title "BMP Unit"); the
// engines show no dialog of their own.
bool TextureFromBmpStream(const std::vector<std::uint8_t>& stream, unsigned& textureName,
                          const std::function<void()>& onReadError = {});

// The book view's texture store: makes its context current first (when given a way to).
// Deleted textures are kept, up to kSpareBytes, and their storage filled again by the next
// texture of their size: a fresh texture's storage is new memory the OpenGL library clears
// first, which under a software renderer costs as much as rendering a thumbnail.
class GlTextureStore : public ITextureStore {
public:
    static constexpr std::size_t kSpareBytes = 32u << 20;

    explicit GlTextureStore(std::function<void()> makeCurrent = {});
    ~GlTextureStore() override;
    GlTextureStore(const GlTextureStore&) = delete;
    GlTextureStore& operator=(const GlTextureStore&) = delete;

    unsigned CreateTexture(const Bitmap32& bitmap) override;
    void DeleteTexture(unsigned name) override;

private:
    struct Texture {
        unsigned name = 0;
        int width = 0;
        int height = 0;
        std::size_t Bytes() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4; }
    };

    std::function<void()> makeCurrent_;
    std::unordered_map<unsigned, Texture> live_;
    std::vector<Texture> spares_;
    std::size_t spareBytes_ = 0;
};

}  // namespace quillby
