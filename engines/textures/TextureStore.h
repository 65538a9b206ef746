#pragma once

#include "engines/textures/Bitmap32.h"

namespace quillby {

// Where page textures live. The book view's implementation uploads to OpenGL; tests use a
// store in memory. Called on the user-interface thread only.
class ITextureStore {
public:
    virtual ~ITextureStore() = default;
    // A texture of the bitmap's size (power-of-two sides); 0 when none could be made.
    virtual unsigned CreateTexture(const Bitmap32& bitmap) = 0;
    virtual void DeleteTexture(unsigned name) = 0;
};

}  // namespace quillby
