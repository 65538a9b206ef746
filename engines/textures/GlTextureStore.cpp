/*
 * Wraps OpenGL texture calls on whatever context is current and keeps a pool of deleted textures
 * for reuse. The free functions fetch the 1.1 function table on each call and do nothing, or give
 * name 0, when no context is current. GlTextureStore makes its context current before each create
 * or delete and records live textures by name. A deleted texture moves into spares_ while their
 * total bytes stay within kSpareBytes, and the next create of the same width and height refills
 * that storage with glTexSubImage2D. Spares still held are deleted when the store is destroyed.
 */
#include "engines/textures/GlTextureStore.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_1_1>
#include <QOpenGLVersionFunctionsFactory>
#include <algorithm>

#include "core/util/DebugLog.h"
#include "engines/textures/BmpStream.h"

namespace quillby {

namespace {

// Gives null when no context is current on this thread; every caller treats that as nothing to do.
QOpenGLFunctions_1_1* Gl()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (context == nullptr)
        return nullptr;
    auto* functions = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_1_1>(context);
    if (functions != nullptr)
        functions->initializeOpenGLFunctions();
    return functions;
}

}  // namespace

const char* GlErrorText(unsigned error)
{
    switch (error) {
    case GL_NO_ERROR:
        return "no error";
    case GL_INVALID_ENUM:
        return "invalid enumerant";
    case GL_INVALID_VALUE:
        return "invalid value";
    case GL_INVALID_OPERATION:
        return "invalid operation";
    case GL_STACK_OVERFLOW:
        return "stack overflow";
    case GL_STACK_UNDERFLOW:
        return "stack underflow";
    case GL_OUT_OF_MEMORY:
        return "out of memory";
    default:
        return "unknown error";
    }
}

void UploadTextureImage(int width, int height, unsigned pixelFormat, const void* pixels)
{
    QOpenGLFunctions_1_1* gl = Gl();
    if (gl == nullptr)
        return;
    // The internal format is GL_RGB whatever pixelFormat is, so alpha in 32-bit source data is not
    // kept in the texture.
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, pixelFormat, GL_UNSIGNED_BYTE, pixels);
    const GLenum error = gl->glGetError();
    if (error != GL_NO_ERROR)
        DebugLog(std::string("Texture Generate error : ") + GlErrorText(error) + " %d");
}

unsigned CreateTexture(int width, int height, unsigned pixelFormat, const void* pixels)
{
    QOpenGLFunctions_1_1* gl = Gl();
    if (gl == nullptr)
        return 0;
    GLuint name = 0;
    gl->glGenTextures(1, &name);
    gl->glBindTexture(GL_TEXTURE_2D, name);
    // GL_MODULATE multiplies each texel by the current colour. The minification filter is
    // GL_NEAREST instead of the default mipmapped one, so the single level uploaded is enough for
    // the texture to be usable.
    gl->glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // The upload goes to the texture bound just above; a failed upload is logged, but the name is
    // still returned.
    UploadTextureImage(width, height, pixelFormat, pixels);
    return name;
}

void DeleteTexture(unsigned name)
{
    QOpenGLFunctions_1_1* gl = Gl();
    if (gl == nullptr || name == 0)
        return;
    const GLuint n = name;
    gl->glDeleteTextures(1, &n);
}

bool TextureFromBmpStream(const std::vector<std::uint8_t>& stream, unsigned& textureName,
                          const std::function<void()>& onReadError)
{
    // Cleared first so that every path that makes no texture leaves the name at 0.
    textureName = 0;
    const auto image = ReadBmpStream(stream);
    if (!image) {
        if (onReadError)
            onReadError();
        return false;
    }
    // A negative BMP height marks top-down rows; only its magnitude sizes the texture.
    const int height = image->height < 0 ? -image->height : image->height;
    if (image->bitsPerPixel == 24)
        textureName = CreateTexture(image->width, height, kGlBgrExt, image->pixels.data());
    else if (image->bitsPerPixel == 32)
        textureName = CreateTexture(image->width, height, kGlRgba, image->pixels.data());
    return true;
}

GlTextureStore::GlTextureStore(std::function<void()> makeCurrent) : makeCurrent_(std::move(makeCurrent))
{ }

GlTextureStore::~GlTextureStore()
{
    // With no spares there is nothing to delete, so the context is not made current.
    if (spares_.empty())
        return;
    if (makeCurrent_)
        makeCurrent_();
    for (const Texture& spare : spares_)
        quillby::DeleteTexture(spare.name);
}

unsigned GlTextureStore::CreateTexture(const Bitmap32& bitmap)
{
    if (makeCurrent_)
        makeCurrent_();
    if (bitmap.Empty())
        return 0;
    // Only an exact width and height match is reused, because glTexSubImage2D writes into existing
    // storage without resizing it: a spare of 800x600 serves a new 800x600 bitmap but not an
    // 800x601 one.
    const auto spare = std::find_if(spares_.begin(), spares_.end(), [&bitmap](const Texture& t) {
        return t.width == bitmap.width && t.height == bitmap.height;
    });
    if (spare != spares_.end()) {
        QOpenGLFunctions_1_1* gl = Gl();
        if (gl != nullptr) {
            const Texture reused = *spare;
            // The spare leaves the pool before the upload, so one that fails is deleted below
            // rather than offered again, and a fresh texture is made at the end instead.
            spares_.erase(spare);
            spareBytes_ -= reused.Bytes();
            gl->glBindTexture(GL_TEXTURE_2D, reused.name);
            gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, bitmap.width, bitmap.height, kGlRgba, GL_UNSIGNED_BYTE,
                                bitmap.pixels.data());
            const GLenum error = gl->glGetError();
            if (error == GL_NO_ERROR) {
                live_[reused.name] = reused;
                return reused.name;
            }
            DebugLog(std::string("Texture Generate error : ") + GlErrorText(error) + " %d");
            quillby::DeleteTexture(reused.name);
        }
    }
    const unsigned name = quillby::CreateTexture(bitmap.width, bitmap.height, kGlRgba, bitmap.pixels.data());
    // Name 0 means no texture was made, so nothing is recorded.
    if (name != 0)
        live_[name] = {name, bitmap.width, bitmap.height};
    return name;
}

void GlTextureStore::DeleteTexture(unsigned name)
{
    if (makeCurrent_)
        makeCurrent_();
    // Names not in live_, including any already deleted, go straight to OpenGL deletion.
    const auto live = live_.find(name);
    if (live != live_.end()) {
        const Texture texture = live->second;
        live_.erase(live);
        // Example: an 800x600 texture takes 1,920,000 bytes, and kSpareBytes is 33,554,432, so 17
        // of them fit (32,640,000 bytes) but an 18th would not. A full pool keeps its older spares
        // and frees the new one for real.
        if (spareBytes_ + texture.Bytes() <= kSpareBytes) {
            spares_.push_back(texture);
            spareBytes_ += texture.Bytes();
            return;
        }
    }
    quillby::DeleteTexture(name);
}

}  // namespace quillby
