#pragma once

#include "engines/bookview/AnimatedRect.h"
#include "engines/bookview/BookTextureSource.h"

namespace quillby {

// One textured quad of the book view: a page texture (held with one reference), the page it
// shows and its animated geometry. Drawing is done by the view's painter.
class TGlObject {
public:
    explicit TGlObject(AnimationDriver& animations) { animations.Register(geometry); }
    virtual ~TGlObject() = default;
    TGlObject(const TGlObject&) = delete;
    TGlObject& operator=(const TGlObject&) = delete;

    void ReleaseTexture(IBookTextureSource& textures) { texture = textures.Release(texture); }

    ViewTexture* texture = nullptr;
    bool visible = true;
    int page = 0;
    AnimatedRect geometry;
};

}  // namespace quillby
